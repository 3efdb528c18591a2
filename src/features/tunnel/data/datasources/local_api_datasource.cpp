/*
 * Wires the loopback HTTP server to a router that answers requests with this object as its
 * context. That context reads the folder lists, whitelist, tunnel URL and shared-folder records
 * from the preferences store, and writes lines to the tunnel's system log. Updating a list stores
 * it and then emits the full config. Starting always stops any running server first, and a failure
 * is reported both in the log and as a new exception.
 */
#include "features/tunnel/data/datasources/local_api_datasource.h"

#include "core/error/exceptions.h"
#include "core/media/image_variant_cache.h"
#include "core/platform/preferences_store.h"
#include "features/tunnel/data/datasources/cloudflared_datasource.h"
#include "features/tunnel/data/server/http_server.h"
#include "features/tunnel/data/server/local_api_router.h"

#include <execinfo.h>

namespace velmora {

namespace {

QString currentStackTrace()
{
    // Collects up to 64 return addresses of the current thread with their symbol names; when no
    // symbols come back, the trace is empty.
    void *frames[64];
    const int count = ::backtrace(frames, 64);
    char **symbols = ::backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = 0; symbols && i < count; ++i)
        lines.append(QString::fromLocal8Bit(symbols[i]));
    ::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

LocalApiDatasourceImpl::LocalApiDatasourceImpl(PreferencesStore &preferences, CloudflaredDatasource &tunnel,
                                               ImageVariantCache &cache, LocalApiSettings settings, QObject *parent)
    : LocalApiDatasource(parent)
    , m_preferences(preferences)
    , m_tunnel(tunnel)
    , m_cache(cache)
    , m_settings(std::move(settings))
{
    m_router = std::make_unique<LocalApiRouter>(*this, m_settings);
    m_server = std::make_unique<HttpServer>(
        [router = m_router.get()](HttpRequest request) { return router->handle(std::move(request)); },
        m_settings.limits);

    // Not awaited: the cache keeps its budget in the background.
    pruneQuietly();

    // Only a running tunnel with a non-empty URL is stored; a stopped tunnel leaves the last
    // stored URL in place, so mainTunnelUrl() can still return it.
    connect(&m_tunnel, &CloudflaredDatasource::statusChanged, this, [this](const TunnelStatus &status) {
        if (status.isRunning && status.url && !status.url->isEmpty())
            m_preferences.setString(QLatin1String(kMainTunnelUrlKey), *status.url);
    });

    for (const QString &line : std::as_const(m_settings.configLoadLog))
        log(QStringLiteral("SYSTEM: ") + line);
    // Only the key's length is logged, not the key itself.
    log(QStringLiteral("SYSTEM: Current Public Key length: ") + QString::number(m_settings.publicKey.size()));
}

LocalApiDatasourceImpl::~LocalApiDatasourceImpl()
{
    // The server goes first: its thread must not hand anything to a half-destroyed router.
    m_server.reset();
}

QCoro::Task<void> LocalApiDatasourceImpl::pruneQuietly()
{
    // A failure of the prune, of any exception type, is swallowed so that it cannot escape the
    // unawaited task.
    try {
        co_await m_cache.prune();
    } catch (...) {
    }
}

QCoro::Task<int> LocalApiDatasourceImpl::startServer()
{
    log(QStringLiteral("SYSTEM: Stopping existing local server..."));
    // stopServer does nothing when no server is running, so the first start takes the same path as
    // a restart.
    stopServer();
    log(QStringLiteral("SYSTEM: Starting local server on loopback IPv4..."));
    int port = 0;
    try {
        port = m_server->start();
    } catch (const AppException &e) {
        log(QStringLiteral("SYSTEM ERROR: Failed to start local API server: ") + e.message());
        log(QStringLiteral("SYSTEM ERROR STACK: ") + currentStackTrace());
        // Only AppException is caught, logged and rethrown with a prefixed message; other
        // exception types from start() pass through unlogged.
        throw AppException(QStringLiteral("Failed to start local API server: ") + e.message());
    }
    log(QStringLiteral("SYSTEM: Local server started on port ") + QString::number(port));
    co_return port;
}

void LocalApiDatasourceImpl::stopServer()
{
    m_server->stop();
}

bool LocalApiDatasourceImpl::isServerRunning() const
{
    return m_server->isRunning();
}

TunnelConfig LocalApiDatasourceImpl::getConfig() const
{
    return TunnelConfig{whitelist(), watchFolders()};
}

void LocalApiDatasourceImpl::updateWhitelist(const QStringList &whitelist)
{
    m_preferences.setStringList(QLatin1String(kWhitelistKey), whitelist);
    // The signal carries the new whitelist together with the stored watch folders read back, so
    // listeners get the whole config without a second query.
    Q_EMIT configChanged(TunnelConfig{whitelist, watchFolders()});
}

void LocalApiDatasourceImpl::updateWatchFolders(const QStringList &watchFolders)
{
    m_preferences.setStringList(QLatin1String(kWatchFoldersKey), watchFolders);
    Q_EMIT configChanged(TunnelConfig{whitelist(), watchFolders});
}

QStringList LocalApiDatasourceImpl::watchFolders() const
{
    // An absent key reads as an empty list.
    return m_preferences.getStringList(QLatin1String(kWatchFoldersKey)).value_or(QStringList());
}

QStringList LocalApiDatasourceImpl::whitelist() const
{
    return m_preferences.getStringList(QLatin1String(kWhitelistKey)).value_or(QStringList());
}

std::optional<QString> LocalApiDatasourceImpl::mainTunnelUrl() const
{
    return m_preferences.getString(QLatin1String(kMainTunnelUrlKey));
}

std::optional<QString> LocalApiDatasourceImpl::sharedFoldersJson() const
{
    return m_preferences.getString(QLatin1String(kSharedFoldersKey));
}

void LocalApiDatasourceImpl::log(const QString &line)
{
    m_tunnel.addLog(line);
}

} // namespace velmora
