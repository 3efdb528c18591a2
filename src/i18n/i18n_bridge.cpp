/*
 * Connects the process-wide language setting to QML. create() hands out one C++-owned bridge,
 * installs the table-backed translator once and records the engine. A locale change resets the
 * default QLocale, emits localeChanged for bindings and retranslates every engine still alive.
 * setLocale only forwards a recognized tag to LocaleSettings, whose signal drives the rest.
 */
#include "i18n/i18n_bridge.h"

#include "i18n/app_locale_utils.h"
#include "i18n/locale_settings.h"
#include "i18n/table_translator.h"
#include "i18n/text_template.h"
#include "i18n/translations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QtQml/qqml.h>

namespace velmora {

namespace {

QLocale uiLocale(AppLocale locale)
{
    return locale == AppLocale::en ? QLocale(QLocale::English, QLocale::UnitedStates)
                                   : QLocale(QLocale::Vietnamese, QLocale::Vietnam);
}

} // namespace

I18nBridge::I18nBridge()
{
    // The bridge reacts only to this signal, so a switch made from C++ reaches QML as well.
    connect(&LocaleSettings::instance(), &LocaleSettings::localeChanged, this, &I18nBridge::onLocaleChanged);
}

I18nBridge *I18nBridge::instance()
{
    // Never deleted: QML engines and views may still hold it while the process ends.
    static I18nBridge *bridge = new I18nBridge();
    return bridge;
}

I18nBridge *I18nBridge::create(QQmlEngine *qmlEngine, QJSEngine *jsEngine)
{
    Q_UNUSED(jsEngine)
    I18nBridge *bridge = instance();
    // CppOwnership keeps the JS engine from deleting the shared instance.
    QJSEngine::setObjectOwnership(bridge, QJSEngine::CppOwnership);
    bridge->installTranslator();
    bridge->attachEngine(qmlEngine);
    // Sets the default QLocale on first use, so formatting matches the language before any switch.
    QLocale::setDefault(uiLocale(LocaleSettings::instance().currentLocale()));
    return bridge;
}

void I18nBridge::registerQmlSingleton(const char *uri, int versionMajor, int versionMinor)
{
    qmlRegisterSingletonType<I18nBridge>(uri, versionMajor, versionMinor, "I18n",
                                         [](QQmlEngine *qml, QJSEngine *js) -> QObject * { return create(qml, js); });
}

void I18nBridge::attachEngine(QQmlEngine *engine)
{
    if (!engine)
        return;
    // Entries turn null when their engine is destroyed; pruning first keeps the list from growing,
    // and the loop then skips an engine already held.
    m_engines.removeAll(nullptr);
    for (const auto &known : std::as_const(m_engines)) {
        if (known == engine)
            return;
    }
    m_engines.append(engine);
}

void I18nBridge::installTranslator()
{
    // Installs at most once; without an application object nothing is installed, and a later
    // create() tries again.
    if (m_translator || !QCoreApplication::instance())
        return;
    m_translator = new TableTranslator(this);
    QCoreApplication::installTranslator(m_translator);
}

QString I18nBridge::locale() const
{
    return languageTag(LocaleSettings::instance().currentLocale());
}

QStringList I18nBridge::supportedLocales() const
{
    QStringList tags;
    for (AppLocale locale : AppLocaleUtils::supportedLocales())
        tags << languageTag(locale);
    return tags;
}

QString I18nBridge::t(const QString &key, const QVariantMap &params) const
{
    // A missing key becomes an empty string here, while has() reports it as absent.
    return strings().lookup(key, params).value_or(QString());
}

bool I18nBridge::has(const QString &key) const
{
    return strings().lookup(key).has_value();
}

QString I18nBridge::format(const QString &text, const QVariantMap &params) const
{
    return TextTemplate::fill(text, params);
}

void I18nBridge::setLocale(const QString &languageTag)
{
    const std::optional<AppLocale> locale = appLocaleFromTag(languageTag);
    if (!locale) {
        qWarning("I18n: unsupported language %s", qUtf8Printable(languageTag));
        return;
    }
    LocaleSettings::instance().setLocale(*locale);
}

void I18nBridge::onLocaleChanged()
{
    // Locale-aware formatting (numbers, dates) follows the interface language.
    QLocale::setDefault(uiLocale(LocaleSettings::instance().currentLocale()));
    Q_EMIT localeChanged();
    // Engines destroyed since the last switch are dropped before retranslate is called on the
    // rest.
    m_engines.removeAll(nullptr);
    for (const auto &engine : std::as_const(m_engines))
        engine->retranslate();
}

} // namespace velmora
