#pragma once
#include "i18n/app_locale.h"

#include <QObject>

#include <atomic>

namespace velmora {

class Translations;

// The application-wide current language. It is never stored: every start begins in Vietnamese.
// Reading the current language and translation object is safe from any thread; setLocale belongs
// to the main thread.
class LocaleSettings : public QObject
{
    Q_OBJECT

public:
    [[nodiscard]] static LocaleSettings &instance();

    // Makes `locale` current; emits localeChanged only when the language actually changes.
    void setLocale(AppLocale locale);
    [[nodiscard]] AppLocale currentLocale() const { return m_locale.load(); }

    // The translation object of the current language.
    [[nodiscard]] const Translations &translations() const;
    // The translation object of a language, built on first use and kept.
    [[nodiscard]] static const Translations &translationsFor(AppLocale locale);

Q_SIGNALS:
    void localeChanged(velmora::AppLocale locale);

private:
    LocaleSettings();

    std::atomic<AppLocale> m_locale{AppLocale::vi};
};

// Shorthand for code outside views: the current translation object.
[[nodiscard]] const Translations &strings();

} // namespace velmora
