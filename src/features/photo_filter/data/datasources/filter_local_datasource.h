#pragma once
#include "features/photo_filter/domain/entities/filter_callbacks.h"
#include "features/photo_filter/domain/entities/filter_config.h"
#include "features/photo_filter/domain/entities/filter_result.h"

namespace velmora {

// The filter engine: scan, narrow by format, match, copy, report.
class FilterLocalDatasource
{
public:
    virtual ~FilterLocalDatasource() = default;
    // Never raises: every error becomes a result with success false.
    virtual QCoro::Task<FilterResult> filterImages(FilterConfig config, DuplicateFileHandler onDuplicateFile,
                                                   FilterProgressHandler onProgress) = 0;
};

} // namespace velmora
