/*
 * Forwards to the repository's getConfig and returns its either-value unchanged; the repository
 * must outlive the use case.
 */
#pragma once
#include "core/usecase/usecase.h"
#include "features/tunnel/domain/repositories/local_server_repository.h"

namespace velmora {

// The current whitelist and watch folders.
class GetTunnelConfigUseCase : public UseCase<TunnelConfig, NoParams>
{
public:
    explicit GetTunnelConfigUseCase(LocalServerRepository &repository) : m_repository(repository) {}
    QCoro::Task<Either<TunnelConfig>> call(NoParams) override { return m_repository.getConfig(); }

private:
    LocalServerRepository &m_repository;
};

} // namespace velmora
