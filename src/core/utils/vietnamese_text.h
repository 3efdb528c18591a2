#pragma once
#include <QString>

namespace velmora {

// Folds Vietnamese diacritics and letter case so that a name typed without accents, or stored in
// decomposed Unicode, still matches its accented form.
class VietnameseText
{
public:
    // Lower case, combining marks U+0300..U+036F dropped, accented letters replaced by their base.
    [[nodiscard]] static QString fold(const QString &text);
    [[nodiscard]] static bool containsFolded(const QString &text, const QString &query);
};

} // namespace velmora
