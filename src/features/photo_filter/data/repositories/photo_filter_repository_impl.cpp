#include "features/photo_filter/data/repositories/photo_filter_repository_impl.h"

#include "core/error/exceptions.h"

namespace velmora {

QCoro::Task<Either<FilterResult>> PhotoFilterRepositoryImpl::filterImages(FilterConfig config,
                                                                        DuplicateFileHandler onDuplicateFile,
                                                                        FilterProgressHandler onProgress)
{
    QString message;
    try {
        co_return co_await m_engine->filterImages(std::move(config), std::move(onDuplicateFile), std::move(onProgress));
    } catch (...) {
        message = currentErrorText();
    }
    co_return Failure::file(message);
}

} // namespace velmora
