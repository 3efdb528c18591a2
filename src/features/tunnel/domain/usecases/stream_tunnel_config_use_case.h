#pragma once
#include "features/tunnel/domain/repositories/local_server_repository.h"

#include <functional>

namespace velmora {

// Every later change of the whitelist or watch folders. The subscription lasts until the returned
// connection is disconnected or the context object dies.
class StreamTunnelConfigUseCase
{
public:
    explicit StreamTunnelConfigUseCase(LocalServerRepository &repository) : m_repository(repository) {}

    QMetaObject::Connection call(QObject *context, std::function<void(const TunnelConfig &)> listener)
    {
        return QObject::connect(&m_repository, &LocalServerRepository::configChanged, context, std::move(listener));
    }

private:
    LocalServerRepository &m_repository;
};

} // namespace velmora
