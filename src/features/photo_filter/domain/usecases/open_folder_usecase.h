/*
 * Exposes FileRepository::openFolder as a use case: call moves the path into the repository and
 * returns its task, whose Either carries the repository's bool result or its failure.
 */
#pragma once
#include "core/usecase/usecase.h"
#include "features/photo_filter/domain/repositories/file_repository.h"

#include <memory>

namespace velmora {

struct OpenFolderParams
{
    QString path;
    friend bool operator==(const OpenFolderParams &, const OpenFolderParams &) = default;
};

class OpenFolderUseCase : public UseCase<bool, OpenFolderParams>
{
public:
    explicit OpenFolderUseCase(std::shared_ptr<FileRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Either<bool>> call(OpenFolderParams params) override
    {
        return m_repository->openFolder(std::move(params.path));
    }

private:
    std::shared_ptr<FileRepository> m_repository;
};

} // namespace velmora
