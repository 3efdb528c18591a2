#pragma once
#include "features/tunnel/data/datasources/local_api_settings.h"
#include "features/tunnel/data/local_api/local_api_context.h"
#include "features/tunnel/domain/entities/tunnel_config.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>

namespace velmora {

class CloudflaredDatasource;
class ImageVariantCache;
class PreferencesStore;
class HttpServer;
class LocalApiRouter;

// The loopback HTTP server the tunnel publishes, and the two persisted folder lists that decide
// what it may serve. Throws on failure.
class LocalApiDatasource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Restarts the server on a fresh system-chosen port and returns it.
    virtual QCoro::Task<int> startServer() = 0;
    // Closes the server and cuts its open connections; nothing when it is not running.
    virtual void stopServer() = 0;
    [[nodiscard]] virtual TunnelConfig getConfig() const = 0;
    virtual void updateWhitelist(const QStringList &whitelist) = 0;
    virtual void updateWatchFolders(const QStringList &watchFolders) = 0;

Q_SIGNALS:
    // After every list update. No initial value.
    void configChanged(const velmora::TunnelConfig &config);
};

class LocalApiDatasourceImpl : public LocalApiDatasource, public LocalApiContext
{
    Q_OBJECT
public:
    static constexpr auto kWatchFoldersKey = "watch_folders";
    static constexpr auto kWhitelistKey = "whitelist";
    static constexpr auto kMainTunnelUrlKey = "main_tunnel_url";
    static constexpr auto kSharedFoldersKey = "shared_folders_v1";

    LocalApiDatasourceImpl(PreferencesStore &preferences, CloudflaredDatasource &tunnel, ImageVariantCache &cache,
                           LocalApiSettings settings, QObject *parent = nullptr);
    ~LocalApiDatasourceImpl() override;

    QCoro::Task<int> startServer() override;
    void stopServer() override;
    [[nodiscard]] TunnelConfig getConfig() const override;
    void updateWhitelist(const QStringList &whitelist) override;
    void updateWatchFolders(const QStringList &watchFolders) override;

    // LocalApiContext
    [[nodiscard]] QStringList watchFolders() const override;
    [[nodiscard]] QStringList whitelist() const override;
    [[nodiscard]] std::optional<QString> mainTunnelUrl() const override;
    [[nodiscard]] std::optional<QString> sharedFoldersJson() const override;
    ImageVariantCache &variantCache() override { return m_cache; }
    void log(const QString &line) override;

    [[nodiscard]] bool isServerRunning() const;

private:
    QCoro::Task<void> pruneQuietly();

    PreferencesStore &m_preferences;
    CloudflaredDatasource &m_tunnel;
    ImageVariantCache &m_cache;
    LocalApiSettings m_settings;
    std::unique_ptr<LocalApiRouter> m_router;
    std::unique_ptr<HttpServer> m_server;
};

} // namespace velmora
