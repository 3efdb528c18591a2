/*
 * Checks switching the app language between Vietnamese and English, and that each way of reading
 * texts follows the switch: translate, strings(), the QML-facing I18nBridge, QML bindings
 * including qsTrId, and TableTranslator. LocaleSettings is one shared instance, so cleanup sets it
 * back to Vietnamese after each test function, and every function starts from the base locale. A
 * text already composed keeps its language; only new lookups follow a switch.
 */
#include "i18n/app_locale.h"
#include "i18n/app_locale_utils.h"
#include "i18n/i18n.h"
#include "i18n/i18n_bridge.h"
#include "i18n/locale_settings.h"
#include "i18n/table_translator.h"
#include "i18n/translations.h"

#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace velmora;

class TestLocaleSwitch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsInVietnamese();
    void locales();
    void switchFollowsEverywhere();
    void bridgeFollowsAndRejectsUnknownTags();
    void qmlBindingsFollowSwitch();
    void translatorAnswersIdsOnly();
    void cleanup();
};

void TestLocaleSwitch::cleanup()
{
    LocaleSettings::instance().setLocale(AppLocale::vi);
}

void TestLocaleSwitch::startsInVietnamese()
{
    // The process is expected to start in Vietnamese, the base locale that the locales function
    // checks.
    QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::vi);
    QCOMPARE(translate("common.language"), QStringLiteral("Ngôn ngữ"));
}

void TestLocaleSwitch::locales()
{
    QCOMPARE(AppLocaleUtils::baseLocale(), AppLocale::vi);
    QCOMPARE(AppLocaleUtils::supportedLocales(), (QList<AppLocale>{AppLocale::vi, AppLocale::en}));
    QCOMPARE(languageTag(AppLocale::vi), QStringLiteral("vi"));
    QCOMPARE(languageTag(AppLocale::en), QStringLiteral("en"));
    // Tags match on the language part, with either a hyphen or an underscore before the region; a
    // three-letter code, an unsupported language or an empty tag gives no locale.
    QCOMPARE(appLocaleFromTag(u"en-US"), std::optional<AppLocale>(AppLocale::en));
    QCOMPARE(appLocaleFromTag(u"vi_VN"), std::optional<AppLocale>(AppLocale::vi));
    QCOMPARE(appLocaleFromTag(u"fr"), std::nullopt);
    QCOMPARE(appLocaleFromTag(u"eng"), std::nullopt);
    QCOMPARE(appLocaleFromTag(u""), std::nullopt);
}

void TestLocaleSwitch::switchFollowsEverywhere()
{
    auto &settings = LocaleSettings::instance();
    QSignalSpy spy(&settings, &LocaleSettings::localeChanged);

    // A message composed before the switch keeps its language.
    const QString composed = translate("liveShare.toastFailed", {{QStringLiteral("message"), QStringLiteral("x")}});

    // The switch emits localeChanged once, with the new locale as its argument.
    settings.setLocale(AppLocale::en);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<AppLocale>(), AppLocale::en);
    QCOMPARE(settings.currentLocale(), AppLocale::en);
    // strings() returns the very object LocaleSettings keeps for the new locale.
    QCOMPARE(&strings(), &LocaleSettings::translationsFor(AppLocale::en));
    QCOMPARE(translate("common.language"), QStringLiteral("Language"));
    QCOMPARE(translate("liveShare.toastFailed", {{QStringLiteral("message"), QStringLiteral("x")}}),
             QStringLiteral("Something went wrong: x"));
    // composed was made in Vietnamese before the switch and keeps that text.
    QCOMPARE(composed, QStringLiteral("Có lỗi xảy ra: x"));
    QCOMPARE(translate("no.such.key"), QString());
    // An unknown key and a null key both give an empty string, not the key itself.
    QCOMPARE(translate(nullptr), QString());

    // Choosing the current language again changes nothing.
    settings.setLocale(AppLocale::en);
    QCOMPARE(spy.count(), 1);

    settings.setLocale(AppLocale::vi);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(translate("common.language"), QStringLiteral("Ngôn ngữ"));
}

void TestLocaleSwitch::bridgeFollowsAndRejectsUnknownTags()
{
    I18nBridge *bridge = I18nBridge::instance();
    QSignalSpy spy(bridge, &I18nBridge::localeChanged);
    QCOMPARE(bridge->locale(), QStringLiteral("vi"));
    QCOMPARE(bridge->supportedLocales(), (QStringList{QStringLiteral("vi"), QStringLiteral("en")}));

    // An unsupported tag is refused with this warning, and neither the locale nor the signal
    // changes.
    QTest::ignoreMessage(QtWarningMsg, "I18n: unsupported language fr");
    bridge->setLocale(QStringLiteral("fr"));
    QCOMPARE(spy.count(), 0);

    // A switch from C++ reaches QML-facing observers too.
    LocaleSettings::instance().setLocale(AppLocale::en);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(bridge->locale(), QStringLiteral("en"));
    // The count arrives as the double 3.0, the way numbers come from QML, and still prints as 3.
    QCOMPARE(bridge->t(QStringLiteral("liveShare.imageCount"), {{QStringLiteral("count"), 3.0}}),
             QStringLiteral("3 photos"));
    QVERIFY(bridge->has(QStringLiteral("common.close")));
    QVERIFY(!bridge->has(QStringLiteral("common")));
    QCOMPARE(bridge->t(QStringLiteral("common")), QString());
    // The switch also sets the default QLocale to the chosen language.
    QCOMPARE(QLocale().language(), QLocale::English);

    bridge->setLocale(QStringLiteral("vi"));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::vi);
    QCOMPARE(QLocale().language(), QLocale::Vietnamese);
}

void TestLocaleSwitch::qmlBindingsFollowSwitch()
{
    I18nBridge::registerQmlSingleton("VelmoraI18nTest");
    // A plain object type, so the test needs no QtQml plugin modules.
    qmlRegisterType<QObject>("VelmoraI18nTest", 1, 0, "Holder");
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Each t binding first reads I18n.locale through the comma operator, so the binding depends on
    // it and is evaluated again after a switch; its value is the t call after the comma. An
    // unknown qsTrId id comes back as the id itself.
    component.setData(R"(
        import VelmoraI18nTest
        Holder {
            property string viaT: I18n.locale, I18n.t("common.language")
            property string viaTValues: I18n.locale, I18n.t("liveShare.toastKept", { name: "A" })
            property string viaId: qsTrId("common.close")
            property string viaIdValues: I18n.format(qsTrId("liveShare.idLabel"), { value: "10001" })
            property string unknownId: qsTrId("no.such.key")
            function switchTo(tag) { I18n.setLocale(tag) }
        }
    )", QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));

    QCOMPARE(object->property("viaT").toString(), QStringLiteral("Ngôn ngữ"));
    QCOMPARE(object->property("viaTValues").toString(), QStringLiteral("Đã giữ lại thư mục “A”"));
    QCOMPARE(object->property("viaId").toString(), QStringLiteral("Đóng"));
    QCOMPARE(object->property("viaIdValues").toString(), QStringLiteral("ID 10001"));
    QCOMPARE(object->property("unknownId").toString(), QStringLiteral("no.such.key"));

    // The switch made from QML through the bridge reaches the shared LocaleSettings.
    QMetaObject::invokeMethod(object.get(), "switchTo", Q_ARG(QVariant, QStringLiteral("en")));
    QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::en);
    QCOMPARE(object->property("viaT").toString(), QStringLiteral("Language"));
    QCOMPARE(object->property("viaTValues").toString(), QStringLiteral("Kept folder “A”"));
    QCOMPARE(object->property("viaId").toString(), QStringLiteral("Close"));
}

void TestLocaleSwitch::translatorAnswersIdsOnly()
{
    // The translator answers only for a null or empty context, in the current locale; a named
    // context gets an empty result, an unknown key a null one, and the count n fills the count
    // value.
    TableTranslator translator;
    QVERIFY(!translator.isEmpty());
    QCOMPARE(translator.translate(nullptr, "common.close"), QStringLiteral("Đóng"));
    QCOMPARE(translator.translate("", "common.close"), QStringLiteral("Đóng"));
    QCOMPARE(translator.translate("Main", "common.close"), QString());
    QVERIFY(translator.translate(nullptr, "no.such.key").isNull());
    QCOMPARE(translator.translate(nullptr, "liveShare.imageCount", nullptr, 4), QStringLiteral("4 ảnh"));
}

QTEST_GUILESS_MAIN(TestLocaleSwitch)
#include "test_locale_switch.moc"
