/*
 * Converts between AppLocale values and language tags.
 */
#include "i18n/app_locale.h"

namespace velmora {

QString languageTag(AppLocale locale)
{
    // Any value other than en formats as "vi".
    return locale == AppLocale::en ? QStringLiteral("en") : QStringLiteral("vi");
}

std::optional<AppLocale> appLocaleFromTag(QStringView tag)
{
    const QStringView language = tag.left(2);
    // The third character must be a separator, so "vi-VN" and "en_US" match while "vie" gives
    // nothing.
    if (tag.size() > 2 && tag[2] != u'-' && tag[2] != u'_')
        return std::nullopt;
    if (language.compare(u"vi", Qt::CaseInsensitive) == 0)
        return AppLocale::vi;
    if (language.compare(u"en", Qt::CaseInsensitive) == 0)
        return AppLocale::en;
    return std::nullopt;
}

} // namespace velmora
