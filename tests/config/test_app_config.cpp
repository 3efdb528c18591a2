#include "core/config/app_config.h"
#include "core/error/exceptions.h"
#include "core/platform/memory_preferences_store.h"
#include "core/platform/secure_store.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;

namespace {

QStringList g_prints;
void capturePrints(QtMsgType, const QMessageLogContext &, const QString &msg) { g_prints.append(msg); }

const QString kSpki = QStringLiteral("-----BEGIN PUBLIC KEY-----\nMIIBIjANBgkq\n-----END PUBLIC KEY-----\n");
const QString kPrivate = QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIEvQIBADAN\n-----END PRIVATE KEY-----\n");
const QString kPkcs1Public = QStringLiteral("-----BEGIN RSA PUBLIC KEY-----\nMIIBCgKCAQEA\n-----END RSA PUBLIC KEY-----");
const QString kPkcs1Private = QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKC\n-----END RSA PRIVATE KEY-----");

// A credential store whose writes fail, as a locked or missing system keychain does.
class FailingWriteStore : public MemorySecureStore
{
public:
    QCoro::Task<void> write(QString, QString) override
    {
        throw AppException(QStringLiteral("keychain locked"));
        co_return;
    }
};

} // namespace

// Layout: <tmp>/assets/keys/ is the asset bundle; the executable is
// <tmp>/Apps/Velmora.app/Contents/MacOS/velmora-agent, so the external folders are .../MacOS and <tmp>/Apps.
class TestAppConfig : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    MemoryPreferencesStore m_prefs;
    MemorySecureStore m_secure;

    QString root() const { return m_dir->path(); }
    QString macosDir() const { return root() + "/Apps/Velmora.app/Contents/MacOS"; }
    QString appsDir() const { return root() + "/Apps"; }
    QString executable() const { return macosDir() + "/velmora-agent"; }
    void put(const QString &path, const QByteArray &content)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void putAsset(const QString &name, const QString &content)
    {
        put(root() + "/assets/keys/" + name, content.toUtf8());
    }
    // Runs one load and returns it; the debug prints land in g_prints.
    std::unique_ptr<AppConfig> load(SecureStore *secure = nullptr)
    {
        auto config = std::make_unique<AppConfig>(m_prefs, secure ? *secure : m_secure,
                                                  AppConfig::assetsUnder(root()), executable());
        g_prints.clear();
        const auto previous = qInstallMessageHandler(capturePrints);
        QCoro::waitFor(config->loadFromFiles());
        qInstallMessageHandler(previous);
        return config;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(macosDir()));
        m_prefs = MemoryPreferencesStore();
        m_secure = MemorySecureStore();
    }

    void bothAssetsSkipExternalAndGeneration()
    {
        putAsset("public_key.pem", kSpki);
        putAsset("private_key.pem", kPrivate);
        put(macosDir() + "/public_key.pem", "other");
        const auto config = load();
        QCOMPARE(config->rsaPublicKey(), kSpki);
        QCOMPARE(config->privateKey(), kPrivate);
        QCOMPARE(config->loadLogs(), QStringList{"APP_CONFIG: Successfully loaded RSA keys from assets/keys/"});
        QCOMPARE(g_prints, QStringList{"SYSTEM: Loaded RSA keys from assets/keys/"});
        QVERIFY(m_secure.values().isEmpty());
        QVERIFY(!m_prefs.contains(AppConfig::kGeneratedPublicKey));
    }

    void publicKeyOnlyIsVerifyOnly_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("asset") << "asset";
        QTest::newRow("beside executable") << "macos";
        QTest::newRow("beside bundle") << "apps";
    }
    void publicKeyOnlyIsVerifyOnly()
    {
        QFETCH(QString, where);
        QString foundAt;
        if (where == "asset") {
            putAsset("public_key.pem", kSpki);
        } else {
            foundAt = (where == "macos" ? macosDir() : appsDir()) + "/public_key.pem";
            put(foundAt, kSpki.toUtf8());
        }
        const auto config = load();
        QCOMPARE(config->rsaPublicKey(), kSpki);
        QVERIFY(config->privateKey().isEmpty());
        QStringList expected;
        if (where != "asset")
            expected << "APP_CONFIG: Asset not found or error: assets/keys/public_key.pem: Exception: Unable to load "
                        "asset: assets/keys/public_key.pem";
        expected << "APP_CONFIG: Asset not found or error: assets/keys/private_key.pem: Exception: Unable to load "
                    "asset: assets/keys/private_key.pem"
                 << QStringLiteral("APP_CONFIG: Assets found empty: public_key length=%1, private_key length=0")
                        .arg(where == "asset" ? kSpki.size() : 0);
        if (where != "asset")
            expected << "APP_CONFIG: Found external public_key.pem at " + foundAt;
        expected << "APP_CONFIG: Public key loaded for verify; private missing (optional).";
        QCOMPARE(config->loadLogs(), expected);
        QCOMPARE(g_prints, QStringList{"SYSTEM: RSA verify-only (Velmora public key)"});
        QVERIFY(m_secure.values().isEmpty());
    }

    void externalPairPrefersExecutableFolder()
    {
        put(macosDir() + "/public_key.pem", kSpki.toUtf8());
        put(appsDir() + "/public_key.pem", "older key");
        put(appsDir() + "/private_key.pem", kPrivate.toUtf8());
        QVERIFY(QDir().mkpath(macosDir() + "/private_key.pem")); // a folder is not a key file
        const auto config = load();
        QCOMPARE(config->rsaPublicKey(), kSpki);
        QCOMPARE(config->privateKey(), kPrivate);
        const QStringList logs = config->loadLogs();
        QCOMPARE(logs.mid(3), (QStringList{"APP_CONFIG: Found external public_key.pem at " + macosDir() + "/public_key.pem",
                                           "APP_CONFIG: Found external private_key.pem at " + appsDir() + "/private_key.pem",
                                           "APP_CONFIG: Successfully loaded RSA keys from external files"}));
        QCOMPARE(g_prints, QStringList{"SYSTEM: Loaded RSA keys from external files"});
    }

    void generatesOnceThenRestores()
    {
        const auto first = load();
        QVERIFY(first->rsaPublicKey().startsWith("-----BEGIN RSA PUBLIC KEY-----\n"));
        QVERIFY(first->privateKey().startsWith("-----BEGIN RSA PRIVATE KEY-----\n"));
        QCOMPARE(m_prefs.getString(AppConfig::kGeneratedPublicKey), first->rsaPublicKey());
        QCOMPARE(m_secure.values().value(AppConfig::kGeneratedPrivateKey), first->privateKey());
        QVERIFY(!m_prefs.contains(AppConfig::kGeneratedPrivateKey));
        QCOMPARE(first->loadLogs().mid(3),
                 (QStringList{"APP_CONFIG: No public key from assets/external, fallback to auto-generation",
                              "APP_CONFIG: Generating new keypair...",
                              "APP_CONFIG: Generated and saved new keypair successfully"}));
        QCOMPARE(g_prints, (QStringList{QStringLiteral(u"APP_CONFIG: Đang khởi tạo mã định danh duy nhất cho máy này (RSA 2048)..."),
                                        QStringLiteral(u"APP_CONFIG: Đã tạo xong mã định danh mới."),
                                        "SYSTEM: Using auto-generated RSA keys"}));

        const auto second = load();
        QCOMPARE(second->rsaPublicKey(), first->rsaPublicKey());
        QCOMPARE(second->privateKey(), first->privateKey());
        QCOMPARE(second->loadLogs().mid(3),
                 (QStringList{"APP_CONFIG: No public key from assets/external, fallback to auto-generation",
                              "APP_CONFIG: Restored existing auto-generated keypair"}));
        QCOMPARE(g_prints, QStringList{"SYSTEM: Using auto-generated RSA keys"});
    }

    void serviceKeyRemovesGeneratedPair()
    {
        m_prefs.setString(AppConfig::kGeneratedPublicKey, kPkcs1Public);
        QCoro::waitFor(m_secure.write(AppConfig::kGeneratedPrivateKey, kPkcs1Private));
        put(macosDir() + "/public_key.pem", kSpki.toUtf8());
        const auto config = load();
        QCOMPARE(config->rsaPublicKey(), kSpki);
        QVERIFY(config->privateKey().isEmpty());
        QVERIFY(!m_prefs.contains(AppConfig::kGeneratedPublicKey));
        QVERIFY(m_secure.values().isEmpty());
    }

    void pkcs1KeyBesideExecutableKeepsGeneratedPair()
    {
        m_prefs.setString(AppConfig::kGeneratedPublicKey, kPkcs1Public);
        QCoro::waitFor(m_secure.write(AppConfig::kGeneratedPrivateKey, kPkcs1Private));
        put(macosDir() + "/public_key.pem", kPkcs1Public.toUtf8());
        const auto config = load();
        QCOMPARE(config->rsaPublicKey(), kPkcs1Public);
        QVERIFY(m_prefs.contains(AppConfig::kGeneratedPublicKey));
        QCOMPARE(m_secure.values().size(), 1);
    }

    void legacyPrivateKeyMovesToSecureStore()
    {
        m_prefs.setString(AppConfig::kGeneratedPublicKey, kPkcs1Public);
        m_prefs.setString(AppConfig::kGeneratedPrivateKey, kPkcs1Private);
        const auto config = load();
        QCOMPARE(config->rsaPublicKey(), kPkcs1Public);
        QCOMPARE(config->privateKey(), kPkcs1Private);
        QCOMPARE(m_secure.values().value(AppConfig::kGeneratedPrivateKey), kPkcs1Private);
        QVERIFY(!m_prefs.contains(AppConfig::kGeneratedPrivateKey));
        QVERIFY(config->loadLogs().contains("APP_CONFIG: Restored existing auto-generated keypair"));
    }

    void unreadableKeyFileEndsLoadQuietly()
    {
        const QString path = macosDir() + "/public_key.pem";
        put(path, "-----BEGIN PUBLIC KEY-----\n\xff\xfe\n");
        const auto config = load();
        QVERIFY(config->rsaPublicKey().isEmpty());
        QVERIFY(config->privateKey().isEmpty());
        const QString error = "Exception: Invalid UTF-8 in " + path;
        QCOMPARE(config->loadLogs().mid(3), (QStringList{"APP_CONFIG: Found external public_key.pem at " + path,
                                                         "APP_CONFIG: Silent global error: " + error}));
        QCOMPARE(g_prints, QStringList{"APP_CONFIG_SILENT_ERROR: " + error});
        QVERIFY(m_secure.values().isEmpty());
    }

    void unreadableAssetIsLogged()
    {
        putAsset("public_key.pem", QString());
        put(root() + "/assets/keys/private_key.pem", "\xc3\x28");
        const auto config = load();
        QVERIFY(config->loadLogs().contains(
            "APP_CONFIG: Asset not found or error: assets/keys/private_key.pem: Exception: Invalid UTF-8 in "
            + root() + "/assets/keys/private_key.pem"));
        QVERIFY(config->loadLogs().contains("APP_CONFIG: Assets found empty: public_key length=0, private_key length=0"));
    }

    void storeFailureLeavesKeysEmpty()
    {
        FailingWriteStore failing;
        const auto config = load(&failing);
        QVERIFY(config->rsaPublicKey().isEmpty());
        QVERIFY(config->privateKey().isEmpty());
        QCOMPARE(config->loadLogs().last(), "APP_CONFIG: Generation error: Exception: keychain locked");
        QVERIFY(g_prints.size() == 3);
        QVERIFY(g_prints.at(1).startsWith("GENERATE_KEY_ERROR: Exception: keychain locked\n"));
        QCOMPARE(g_prints.at(2), "SYSTEM: Using auto-generated RSA keys");
    }

    void searchFolders_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("mac bundle") << "/Applications/Velmora.app/Contents/MacOS/Velmora"
                                    << QStringList{"/Applications/Velmora.app/Contents/MacOS", "/Applications"};
        QTest::newRow("bundle at the top") << "/Velmora.app/Contents/MacOS/Velmora"
                                           << QStringList{"/Velmora.app/Contents/MacOS", "/"};
        QTest::newRow("bundle path is root") << "/opt/bin/velmora" << QStringList{"/opt/bin"};
        QTest::newRow("none") << "" << QStringList{};
    }
    void searchFolders()
    {
        QFETCH(QString, executable);
        QFETCH(QStringList, expected);
        QCOMPARE(AppConfig::externalSearchFolders(executable), expected);
    }

    void bundledAssetsBesideExecutable()
    {
        putAsset("public_key.pem", kSpki);
        const auto reader = AppConfig::bundledAssets(root() + "/velmora-agent");
        QCOMPARE(reader(AppConfig::kPublicAsset), kSpki);
        QVERIFY_THROWS_EXCEPTION(AppException, reader(AppConfig::kPrivateAsset));
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "test_app_config.moc"
