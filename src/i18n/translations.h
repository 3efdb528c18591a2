#pragma once
#include "i18n/app_locale.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <string_view>

namespace velmora {

// The Vietnamese (base) translation object: the text table of one language with dotted-key lookup.
// StringsEn derives from it and offers the same accessors. Typed group accessors come with the
// generated group classes (i18n/strings.h).
class Translations
{
public:
    Translations();
    virtual ~Translations();
    Translations(const Translations &) = delete;
    Translations &operator=(const Translations &) = delete;

    [[nodiscard]] AppLocale locale() const { return m_locale; }

    // The text of a dotted key with `values` put in place, or nothing for a key not in the table.
    [[nodiscard]] std::optional<QString> lookup(std::string_view dottedKey, const QVariantMap &values = {}) const;
    [[nodiscard]] std::optional<QString> lookup(const QString &dottedKey, const QVariantMap &values = {}) const;
    // The stored text with its "{name}" placeholders, or nothing for an unknown key.
    [[nodiscard]] std::optional<QString> rawText(std::string_view dottedKey) const;

    // For the typed accessors, whose keys are always in the table.
    [[nodiscard]] QString text(const char *dottedKey, const QVariantMap &values = {}) const;

protected:
    explicit Translations(AppLocale locale);

private:
    AppLocale m_locale;
};

} // namespace velmora
