/*
 * Declares the PhotoFilterRepository implementation that hands each filter run to one shared
 * FilterLocalDatasource.
 */
#pragma once
#include "features/photo_filter/data/datasources/filter_local_datasource.h"
#include "features/photo_filter/domain/repositories/photo_filter_repository.h"

#include <memory>

namespace velmora {

class PhotoFilterRepositoryImpl : public PhotoFilterRepository
{
public:
    explicit PhotoFilterRepositoryImpl(std::shared_ptr<FilterLocalDatasource> engine) : m_engine(std::move(engine)) {}
    QCoro::Task<Either<FilterResult>> filterImages(FilterConfig config, DuplicateFileHandler onDuplicateFile,
                                                   FilterProgressHandler onProgress) override;

private:
    // Dereferenced on every run without a check, so it must be set.
    std::shared_ptr<FilterLocalDatasource> m_engine;
};

} // namespace velmora
