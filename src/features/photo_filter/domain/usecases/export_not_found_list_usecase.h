/*
 * Exposes FileRepository::exportNotFoundList as a use case: call moves the names and the
 * destination folder out of its params into the repository and returns the repository's task as it
 * is, so success or failure arrives in the Either it yields.
 */
#pragma once
#include "core/usecase/usecase.h"
#include "features/photo_filter/domain/repositories/file_repository.h"

#include <memory>

namespace velmora {

struct ExportNotFoundListParams
{
    QStringList notFoundNames;
    QString destinationFolder;
    friend bool operator==(const ExportNotFoundListParams &, const ExportNotFoundListParams &) = default;
};

// Writes the names to a text file in the folder; yields the file's path.
class ExportNotFoundListUseCase : public UseCase<QString, ExportNotFoundListParams>
{
public:
    explicit ExportNotFoundListUseCase(std::shared_ptr<FileRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Either<QString>> call(ExportNotFoundListParams params) override
    {
        return m_repository->exportNotFoundList(std::move(params.notFoundNames), std::move(params.destinationFolder));
    }

private:
    std::shared_ptr<FileRepository> m_repository;
};

} // namespace velmora
