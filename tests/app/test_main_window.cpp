#include "app/main_window.h"
#include "i18n/i18n_bridge.h"
#include "i18n/locale_settings.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

using namespace velmora;

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { I18nBridge::registerQmlSingleton("Velmora"); }

    void centred_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("fits") << QSize(1280, 720) << QRect(0, 25, 1920, 1055) << QRect(320, 192, 1280, 720);
        QTest::newRow("second display") << QSize(1280, 720) << QRect(1920, 0, 2560, 1440) << QRect(2560, 360, 1280, 720);
        QTest::newRow("display smaller than window") << QSize(1280, 720) << QRect(0, 0, 1024, 700) << QRect(0, 0, 1024, 700);
    }
    void centred()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(MainWindowOptions::centred(size, available), expected);
    }

    // Loads the root view offscreen as start-up does: every QML import must resolve.
    void windowOptionsAndRootView()
    {
        QQuickView view;
        I18nBridge::instance()->attachEngine(view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velmora/Main.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.setWindowStates(Qt::WindowMaximized);
        MainWindowOptions::apply(view);
        QCOMPARE(view.size(), QSize(1280, 720));
        QCOMPARE(view.minimumSize(), QSize(1080, 600));
        QCOMPARE(view.color(), QColor::fromRgba(0xFF17181A));
        QCOMPARE(view.title(), QStringLiteral("Velmora Agent"));
        QVERIFY(!(view.windowStates() & Qt::WindowMaximized));
        QVERIFY(view.isVisible());
        const QRect avail = view.screen()->availableGeometry();
        QCOMPARE(view.geometry(), MainWindowOptions::centred(QSize(1280, 720), avail));
        const QString shot = qEnvironmentVariable("VELMORA_SCREENSHOT");
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.rootObject()->width(), 1280.0);
        if (!shot.isEmpty())
            view.grabWindow().save(shot);
    }

    void languageSwitchFollowsLocale()
    {
        LocaleSettings::instance().setLocale(AppLocale::vi);
        QQuickView view;
        I18nBridge::instance()->attachEngine(view.engine());
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velmora/Main.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        auto *sw = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("languageSwitch"));
        QVERIFY(sw);
        I18nBridge::instance()->setLocale(QStringLiteral("en"));
        QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::en);
        I18nBridge::instance()->setLocale(QStringLiteral("vi"));
        QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::vi);
    }
};

// The offscreen platform's default 800x600 display is smaller than the window; give it a real one.
int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(R"({"screens":[{"name":"main","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    QGuiApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_main_window.moc"
