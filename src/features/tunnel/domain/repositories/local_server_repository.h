#pragma once
#include "core/error/either.h"
#include "features/tunnel/domain/entities/tunnel_config.h"

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace velmora {

// The local server as the rest of the agent sees it: its life cycle and the two folder lists it
// owns. Never throws; failures come back as either-values.
class LocalServerRepository : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The port the server listens on (127.0.0.1).
    virtual QCoro::Task<Either<int>> startServer() = 0;
    virtual QCoro::Task<Either<Unit>> stopServer() = 0;
    virtual QCoro::Task<Either<TunnelConfig>> getConfig() = 0;
    virtual QCoro::Task<Either<Unit>> updateWhitelist(QStringList whitelist) = 0;
    virtual QCoro::Task<Either<Unit>> updateWatchFolders(QStringList watchFolders) = 0;

Q_SIGNALS:
    // After every list update; no initial value, so a late listener sees only later changes.
    void configChanged(const velmora::TunnelConfig &config);
};

} // namespace velmora
