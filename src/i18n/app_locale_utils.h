#pragma once
#include "i18n/app_locale.h"

#include <QList>

namespace velmora {

// The base language (the table is authored in it) and the supported languages in order.
class AppLocaleUtils
{
public:
    [[nodiscard]] static AppLocale baseLocale() { return AppLocale::vi; }
    [[nodiscard]] static QList<AppLocale> supportedLocales() { return {AppLocale::vi, AppLocale::en}; }
};

} // namespace velmora
