#include "features/photo_filter/data/repositories/photo_filter_repository_impl.h"

#include "core/error/exceptions.h"

namespace velmora {

QCoro::Task<Either<FilterResult>> PhotoFilterRepositoryImpl::filterImages(FilterConfig config,
                                                                        DuplicateFileHandler onDuplicateFile,
                                                                        FilterProgressHandler onProgress)
{
    QString message;
    try {
        // Awaited as a named task: GCC 12 can destroy arguments of a coroutine called inside
        // "co_return co_await" twice.
        auto running = m_engine->filterImages(std::move(config), std::move(onDuplicateFile), std::move(onProgress));
        FilterResult result = co_await std::move(running);
        co_return result;
    } catch (...) {
        message = currentErrorText();
    }
    co_return Failure::file(message);
}

} // namespace velmora
