/*
 * Checks three configuration values read from the environment: the update manifest address, the
 * web addresses built from a base, and the application version. init runs before every test
 * function, so each one starts with the same base web address and default manifest host. The
 * manifest rows show which settings are kept as given and which fall back to the default built
 * from that host.
 */
#include "core/config/agent_update_config.h"
#include "core/config/app_metadata.h"
#include "core/config/velmora_web.h"
#include "core/settings/build_settings.h"

#include <QtTest>

using namespace velmora;

class TestConfigValues : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The trailing slash set here must be gone from VelmoraWeb::base, as webAddresses checks.
        qputenv("VELMORA_WEB_BASE_URL", "https://web.example/");
        qputenv("VELMORA_MANIFEST_DEFAULT_HOST", "files.example");
    }

    void manifestUrl_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("expected");
        // manifestUrl returns this for every refused setting; it is built from the default host
        // set in init.
        const QString fallback = QStringLiteral("https://files.example/agent/latest.json");
        QTest::newRow("https kept, trimmed") << QByteArray("  https://cdn.example/m.json \n") << "https://cdn.example/m.json";
        QTest::newRow("upper-case scheme") << QByteArray("HTTPS://cdn.example/m.json") << "HTTPS://cdn.example/m.json";
        // Only an https scheme is kept, in either letter case, so plain http falls back even with
        // a valid host.
        QTest::newRow("http refused") << QByteArray("http://cdn.example/m.json") << fallback;
        QTest::newRow("not a URI") << QByteArray("not a uri at all") << fallback;
        QTest::newRow("bad characters") << QByteArray("https://cdn.example/a b") << fallback;
        QTest::newRow("no host") << QByteArray("https:///m.json") << fallback;
        QTest::newRow("relative") << QByteArray("/agent/latest.json") << fallback;
        QTest::newRow("empty") << QByteArray("") << fallback;
    }
    void manifestUrl()
    {
        QFETCH(QByteArray, setting);
        QFETCH(QString, expected);
        qputenv("VELMORA_MANIFEST_URL", setting);
        QCOMPARE(AgentUpdateConfig::manifestUrl(), expected);
    }

    void webAddresses()
    {
        QCOMPARE(VelmoraWeb::base(), "https://web.example");
        QCOMPARE(VelmoraWeb::api("agent/folders/changed"), "https://web.example/api/v1/agent/folders/changed");
        // The album id is percent-encoded as a whole, so its slash, dots, query mark and fragment
        // mark stay inside the one path part.
        QCOMPARE(VelmoraWeb::albumManage("ab c/../d?x#y"), "https://web.example/dashboard/albums/ab%20c%2F..%2Fd%3Fx%23y");
        QCOMPARE(VelmoraWeb::createAlbumForFolder(QStringLiteral(u"/Users/an/Ảnh cưới & co=1")),
                 "https://web.example/dashboard?create_album=local&folder="
                 "%2FUsers%2Fan%2F%E1%BA%A2nh%20c%C6%B0%E1%BB%9Bi%20%26%20co%3D1");
    }

    void metadataVersion()
    {
        AppMetadata metadata;
        // A fresh AppMetadata reports 0.0.0 until load runs; after load it reports the build
        // version, or 0.0.0 when that version is empty.
        QCOMPARE(metadata.version(), "0.0.0");
        metadata.load();
        QCOMPARE(metadata.version(), BuildSettings::appVersion().isEmpty() ? "0.0.0" : BuildSettings::appVersion());
    }
};

QTEST_GUILESS_MAIN(TestConfigValues)
#include "test_config_values.moc"
