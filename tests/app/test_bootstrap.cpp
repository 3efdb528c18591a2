#include "app/app_context.h"
#include "core/async/wait_for.h"
#include "core/media/image_variant_cache.h"
#include "core/platform/preferences_store.h"
#include "features/photo_filter/presentation/controllers/photo_filter.h"
#include "features/tunnel/data/datasources/cloudflared_datasource.h"
#include "features/tunnel/data/datasources/local_api_datasource.h"
#include "features/tunnel/domain/repositories/local_server_repository.h"
#include "features/tunnel/domain/usecases/get_tunnel_config_use_case.h"
#include "i18n/locale_settings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;

class TestBootstrap : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppContext> m_context;

private Q_SLOTS:
    void initTestCase()
    {
        // Keep the variant cache and its prune inside the test's own folder.
        qputenv("TMPDIR", m_dir.path().toUtf8());
        LocaleSettings::instance().setLocale(AppLocale::en);
        BootstrapOptions o;
        o.headless = true;
        o.executablePath = m_dir.filePath(QStringLiteral("bin/velmora-agent"));
        o.preferencesFile = m_dir.filePath(QStringLiteral("prefs.ini"));
        o.secureStore = QStringLiteral("memory");
        m_context = waitForTask(bootstrapApp(o, nullptr));
        QVERIFY(m_context);
    }

    void startsInVietnameseWithKeys()
    {
        QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::vi);
        QVERIFY(!m_context->config->rsaPublicKey().isEmpty()); // a pair was generated
        QVERIFY(m_context->photoFilter);
        QCOMPARE(m_context->container.get<PhotoFilter>(), m_context->photoFilter);
    }

    void serverPartsAreBuiltOnFirstUseAndShared()
    {
        auto &c = m_context->container;
        QVERIFY(c.isBuilt<PreferencesStore>());
        QVERIFY(!c.isBuilt<LocalApiDatasource>());
        QVERIFY(!c.isBuilt<ImageVariantCache>());
        auto repo = c.get<LocalServerRepository>();
        QVERIFY(c.isBuilt<CloudflaredDatasource>());
        QVERIFY(c.isBuilt<ImageVariantCache>());
        QVERIFY(c.isBuilt<LocalApiDatasource>());
        QCOMPARE(c.get<LocalServerRepository>(), repo);
        QCOMPARE(c.get<PreferencesStore>(), m_context->preferences);
        QVERIFY(c.get<GetTunnelConfigUseCase>() != c.get<GetTunnelConfigUseCase>());
        QCOMPARE(c.kindOf<GetTunnelConfigUseCase>(), ServiceContainer::Kind::Factory);
        QCOMPARE(c.kindOf<PreferencesStore>(), ServiceContainer::Kind::PreResolved);
        // The configuration load log reaches the system log when the server's data source is made.
        const QStringList logs = c.get<CloudflaredDatasource>()->logs();
        QVERIFY(!logs.isEmpty());
        QVERIFY(logs.first().startsWith(QStringLiteral("SYSTEM: APP_CONFIG: ")));
        QVERIFY(logs.last().startsWith(QStringLiteral("SYSTEM: Current Public Key length: ")));
    }
};

QTEST_GUILESS_MAIN(TestBootstrap)
#include "test_bootstrap.moc"
