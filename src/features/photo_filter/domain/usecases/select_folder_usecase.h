#pragma once
#include "core/usecase/usecase.h"
#include "features/photo_filter/domain/repositories/file_repository.h"

#include <memory>

namespace velmora {

// The chosen folder, or nothing when the picker was cancelled.
class SelectFolderUseCase : public UseCase<std::optional<QString>, NoParams>
{
public:
    explicit SelectFolderUseCase(std::shared_ptr<FileRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Either<std::optional<QString>>> call(NoParams) override { return m_repository->selectFolder(); }

private:
    std::shared_ptr<FileRepository> m_repository;
};

} // namespace velmora
