/*
 * Exposes PhotoFilterRepository::filterImages as a use case: call moves the filter configuration
 * and both handlers into the repository and returns its task unchanged, so the repository alone
 * runs the filtering and decides when each handler fires.
 */
#pragma once
#include "core/usecase/usecase.h"
#include "features/photo_filter/domain/repositories/photo_filter_repository.h"

#include <memory>

namespace velmora {

struct FilterImagesParams
{
    FilterConfig config;
    DuplicateFileHandler onDuplicateFile;
    FilterProgressHandler onProgress;
};

class FilterImagesUseCase : public UseCase<FilterResult, FilterImagesParams>
{
public:
    explicit FilterImagesUseCase(std::shared_ptr<PhotoFilterRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Either<FilterResult>> call(FilterImagesParams params) override
    {
        return m_repository->filterImages(std::move(params.config), std::move(params.onDuplicateFile),
                                          std::move(params.onProgress));
    }

private:
    std::shared_ptr<PhotoFilterRepository> m_repository;
};

} // namespace velmora
