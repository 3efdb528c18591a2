/*
 * Adapts LocalApiDatasource to the LocalServerRepository interface. Each call forwards to the data
 * source inside a try block and turns any exception into a Failure: a fixed prefix followed by
 * currentErrorText(). Start failures are reported as server failures, and config and list updates
 * as cache failures. The constructor relays the data source's configChanged signal as the
 * repository's own.
 */
#include "features/tunnel/data/repositories/local_server_repository_impl.h"

#include "core/error/exceptions.h"
#include "features/tunnel/data/datasources/local_api_datasource.h"

namespace velmora {

LocalServerRepositoryImpl::LocalServerRepositoryImpl(LocalApiDatasource &datasource, QObject *parent)
    : LocalServerRepository(parent), m_datasource(datasource)
{
    // Signal-to-signal connection, so the repository emits configChanged whenever the data source
    // does, with no slot in between.
    connect(&m_datasource, &LocalApiDatasource::configChanged, this, &LocalServerRepository::configChanged);
}

QCoro::Task<Either<int>> LocalServerRepositoryImpl::startServer()
{
    std::optional<Failure> failure;
    try {
        co_return co_await m_datasource.startServer();
    } catch (...) {
        // This handler is reached only when the awaited start threw, so failure is always set when
        // it is dereferenced below.
        failure = Failure::server(QStringLiteral("Failed to start local server: ") + currentErrorText());
    }
    co_return *failure;
}

QCoro::Task<Either<Unit>> LocalServerRepositoryImpl::stopServer()
{
    try {
        m_datasource.stopServer();
        co_return Unit{};
    } catch (...) {
        co_return Failure::server(QStringLiteral("Failed to stop local server: ") + currentErrorText());
    }
}

QCoro::Task<Either<TunnelConfig>> LocalServerRepositoryImpl::getConfig()
{
    try {
        co_return m_datasource.getConfig();
    } catch (...) {
        co_return Failure::cache(QStringLiteral("Failed to get tunnel config: ") + currentErrorText());
    }
}

QCoro::Task<Either<Unit>> LocalServerRepositoryImpl::updateWhitelist(QStringList whitelist)
{
    try {
        m_datasource.updateWhitelist(whitelist);
        co_return Unit{};
    } catch (...) {
        co_return Failure::cache(QStringLiteral("Failed to update whitelist: ") + currentErrorText());
    }
}

QCoro::Task<Either<Unit>> LocalServerRepositoryImpl::updateWatchFolders(QStringList watchFolders)
{
    try {
        m_datasource.updateWatchFolders(watchFolders);
        co_return Unit{};
    } catch (...) {
        co_return Failure::cache(QStringLiteral("Failed to update watch folders: ") + currentErrorText());
    }
}

} // namespace velmora
