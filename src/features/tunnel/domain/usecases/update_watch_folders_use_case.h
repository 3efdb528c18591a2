#pragma once
#include "core/usecase/usecase.h"
#include "features/tunnel/domain/repositories/local_server_repository.h"

namespace velmora {

// Replaces the stored watch folders (and announces the new configuration).
class UpdateWatchFoldersUseCase : public UseCase<Unit, QStringList>
{
public:
    explicit UpdateWatchFoldersUseCase(LocalServerRepository &repository) : m_repository(repository) {}
    QCoro::Task<Either<Unit>> call(QStringList watchFolders) override
    {
        return m_repository.updateWatchFolders(std::move(watchFolders));
    }

private:
    LocalServerRepository &m_repository;
};

} // namespace velmora
