#pragma once
#include "core/usecase/usecase.h"
#include "features/tunnel/domain/repositories/local_server_repository.h"

namespace velmora {

// Replaces the stored whitelist (and announces the new configuration).
class UpdateWhitelistUseCase : public UseCase<Unit, QStringList>
{
public:
    explicit UpdateWhitelistUseCase(LocalServerRepository &repository) : m_repository(repository) {}
    QCoro::Task<Either<Unit>> call(QStringList whitelist) override
    {
        return m_repository.updateWhitelist(std::move(whitelist));
    }

private:
    LocalServerRepository &m_repository;
};

} // namespace velmora
