#pragma once
#include "features/tunnel/domain/repositories/local_server_repository.h"

namespace velmora {

class LocalApiDatasource;

// Wraps the local server's data source: every exception becomes a failure with a fixed prefix.
class LocalServerRepositoryImpl : public LocalServerRepository
{
    Q_OBJECT
public:
    explicit LocalServerRepositoryImpl(LocalApiDatasource &datasource, QObject *parent = nullptr);

    QCoro::Task<Either<int>> startServer() override;
    QCoro::Task<Either<Unit>> stopServer() override;
    QCoro::Task<Either<TunnelConfig>> getConfig() override;
    QCoro::Task<Either<Unit>> updateWhitelist(QStringList whitelist) override;
    QCoro::Task<Either<Unit>> updateWatchFolders(QStringList watchFolders) override;

private:
    LocalApiDatasource &m_datasource;
};

} // namespace velmora
