/*
 * Declares the repository interface for a filter run. It takes the config and both callbacks, and
 * yields either a FilterResult or a failure.
 */
#pragma once
#include "core/error/either.h"
#include "features/photo_filter/domain/entities/filter_callbacks.h"
#include "features/photo_filter/domain/entities/filter_config.h"
#include "features/photo_filter/domain/entities/filter_result.h"

namespace velmora {

class PhotoFilterRepository
{
public:
    virtual ~PhotoFilterRepository() = default;
    virtual QCoro::Task<Either<FilterResult>> filterImages(FilterConfig config, DuplicateFileHandler onDuplicateFile,
                                                           FilterProgressHandler onProgress) = 0;
};

} // namespace velmora
