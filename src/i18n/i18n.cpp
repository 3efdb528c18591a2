/*
 * Looks a dotted key up in the current language's table; a null key or missing entry gives an
 * empty string.
 */
#include "i18n/i18n.h"

#include "i18n/locale_settings.h"
#include "i18n/translations.h"

namespace velmora {

QString translate(const char *dottedKey, const QVariantMap &params)
{
    if (!dottedKey)
        return {};
    return strings().lookup(std::string_view(dottedKey), params).value_or(QString());
}

} // namespace velmora
