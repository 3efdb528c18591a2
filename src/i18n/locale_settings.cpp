#include "i18n/locale_settings.h"

#include "i18n/strings_en.h"
#include "i18n/translations.h"

#include <QCoreApplication>
#include <QThread>

namespace velmora {

LocaleSettings::LocaleSettings()
{
    // A worker thread may be first to ask for a text; the holder still belongs to the main thread.
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

LocaleSettings &LocaleSettings::instance()
{
    static LocaleSettings settings;
    return settings;
}

void LocaleSettings::setLocale(AppLocale locale)
{
    if (m_locale.exchange(locale) == locale)
        return;
    Q_EMIT localeChanged(locale);
}

const Translations &LocaleSettings::translations() const
{
    return translationsFor(currentLocale());
}

const Translations &LocaleSettings::translationsFor(AppLocale locale)
{
    if (locale == AppLocale::en) {
        static const StringsEn en;
        return en;
    }
    static const Translations vi;
    return vi;
}

const Translations &strings()
{
    return LocaleSettings::instance().translations();
}

} // namespace velmora
