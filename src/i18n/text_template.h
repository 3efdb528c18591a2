#pragma once
#include <QString>
#include <QVariantMap>

namespace velmora {

// Puts named values into a table text: every "{name}" whose name is in `values` is replaced by the
// value, numbers in plain decimal form. Placeholders without a value stay as they are so a missing
// argument is visible rather than silently dropped.
class TextTemplate
{
public:
    [[nodiscard]] static QString fill(const QString &text, const QVariantMap &values);
    [[nodiscard]] static QString valueText(const QVariant &value);
    // Names of the placeholders of a text, in order of appearance.
    [[nodiscard]] static QStringList placeholders(const QString &text);
};

} // namespace velmora
