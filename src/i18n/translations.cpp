#include "i18n/translations.h"

#include "i18n/text_template.h"
#include "i18n/translation_table.h"

namespace velmora {

Translations::Translations() : Translations(AppLocale::vi) {}

Translations::Translations(AppLocale locale) : m_locale(locale) {}

Translations::~Translations() = default;

std::optional<QString> Translations::rawText(std::string_view dottedKey) const
{
    const TranslationEntry *entry = TranslationTable::find(dottedKey);
    if (!entry)
        return std::nullopt;
    // English falls back to the base text when a key has no English entry.
    const char *text = (m_locale == AppLocale::en && entry->en) ? entry->en : entry->vi;
    return QString::fromUtf8(text);
}

std::optional<QString> Translations::lookup(std::string_view dottedKey, const QVariantMap &values) const
{
    std::optional<QString> text = rawText(dottedKey);
    if (!text)
        return std::nullopt;
    return TextTemplate::fill(*text, values);
}

std::optional<QString> Translations::lookup(const QString &dottedKey, const QVariantMap &values) const
{
    const QByteArray key = dottedKey.toUtf8();
    return lookup(std::string_view(key.constData(), size_t(key.size())), values);
}

QString Translations::text(const char *dottedKey, const QVariantMap &values) const
{
    return lookup(std::string_view(dottedKey), values).value_or(QString());
}

} // namespace velmora
