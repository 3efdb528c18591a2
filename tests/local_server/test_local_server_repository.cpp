// The repository's failure prefixes and pass-through stream, and the use cases over it.
#include "core/error/exceptions.h"
#include "features/tunnel/data/datasources/local_api_datasource.h"
#include "features/tunnel/data/repositories/local_server_repository_impl.h"
#include "features/tunnel/domain/usecases/get_tunnel_config_use_case.h"
#include "features/tunnel/domain/usecases/search_folders_use_case.h"
#include "features/tunnel/domain/usecases/stream_tunnel_config_use_case.h"
#include "features/tunnel/domain/usecases/update_watch_folders_use_case.h"
#include "features/tunnel/domain/usecases/update_whitelist_use_case.h"

#include <QTest>

#include "await_task.h"

using namespace velmora;

namespace {

// startServer yields port 4321 or throws an AppException. The other members throw a plain
// std::runtime_error when fail is set. Each update replaces one list and emits the whole config.
class FakeDatasource : public LocalApiDatasource
{
public:
    bool fail = false;
    TunnelConfig config;

    QCoro::Task<int> startServer() override
    {
        if (fail)
            throw AppException(QStringLiteral("Failed to start local API server: no socket"));
        co_return 4321;
    }
    void stopServer() override { check(); }
    [[nodiscard]] TunnelConfig getConfig() const override
    {
        check();
        return config;
    }
    void updateWhitelist(const QStringList &whitelist) override
    {
        check();
        config.whitelist = whitelist;
        Q_EMIT configChanged(config);
    }
    void updateWatchFolders(const QStringList &watchFolders) override
    {
        check();
        config.watchFolders = watchFolders;
        Q_EMIT configChanged(config);
    }

private:
    // Throws a std::runtime_error rather than an AppException. The failure messages show the
    // repository prefixes "Exception: " to the message text in both cases.
    void check() const
    {
        if (fail)
            throw std::runtime_error("store unavailable");
    }
};

} // namespace

class TestLocalServerRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void successes()
    {
        FakeDatasource ds;
        LocalServerRepositoryImpl repo(ds);
        QCOMPARE(awaitTask(repo.startServer()).right(), 4321);
        QVERIFY(awaitTask(repo.stopServer()).isRight());

        QList<TunnelConfig> seen;
        QObject context;
        // The subscription is made before the updates, so it sees both. The context object's
        // lifetime bounds the callback.
        StreamTunnelConfigUseCase(repo).call(&context, [&](const TunnelConfig &c) { seen.append(c); });
        QVERIFY(awaitTask(UpdateWatchFoldersUseCase(repo).call({QStringLiteral("/a/Ảnh cưới"), QStringLiteral("/b")}))
                    .isRight());
        QVERIFY(awaitTask(UpdateWhitelistUseCase(repo).call({QStringLiteral("/a")})).isRight());
        QCOMPARE(seen.size(), 2);
        // The last emission combines both updates: the whitelist ["/a"] and the two watch folders.
        QCOMPARE(seen.last(), (TunnelConfig{{QStringLiteral("/a")}, {QStringLiteral("/a/Ảnh cưới"), QStringLiteral("/b")}}));
        QCOMPARE(awaitTask(GetTunnelConfigUseCase(repo).call(NoParams{})).right(), seen.last());
        // " anh " matches "/a/Ảnh cưới" but not "/b". The search must therefore ignore the
        // surrounding spaces, letter case and the accent on Ả.
        QCOMPARE(awaitTask(SearchFoldersUseCase(repo).call({QStringLiteral(" anh ")})).right(),
                 QStringList{QStringLiteral("/a/Ảnh cưới")});
    }

    // Start and stop failures map to server failures, and config reads and writes to cache
    // failures, each with its own message prefix. Search fails as well, because it depends on the
    // config read.
    void failures()
    {
        FakeDatasource ds;
        ds.fail = true;
        LocalServerRepositoryImpl repo(ds);
        const auto start = awaitTask(repo.startServer());
        QCOMPARE(start.left(),
                 Failure::server(QStringLiteral("Failed to start local server: Exception: Failed to start local API server: no socket")));
        QCOMPARE(awaitTask(repo.stopServer()).left(),
                 Failure::server(QStringLiteral("Failed to stop local server: Exception: store unavailable")));
        QCOMPARE(awaitTask(repo.getConfig()).left(),
                 Failure::cache(QStringLiteral("Failed to get tunnel config: Exception: store unavailable")));
        QCOMPARE(awaitTask(repo.updateWhitelist({})).left(),
                 Failure::cache(QStringLiteral("Failed to update whitelist: Exception: store unavailable")));
        QCOMPARE(awaitTask(repo.updateWatchFolders({})).left(),
                 Failure::cache(QStringLiteral("Failed to update watch folders: Exception: store unavailable")));
        QVERIFY(awaitTask(SearchFoldersUseCase(repo).call({QStringLiteral("x")})).isLeft());
    }
};

QTEST_GUILESS_MAIN(TestLocalServerRepository)
#include "test_local_server_repository.moc"
