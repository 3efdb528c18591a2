/*
 * Runs the thumbnail preparation step. It first forgets the listed folders in the repository, then
 * starts preparing every requested folder, and then awaits those tasks in list order.
 */
#include "core/media/prepare_thumbnails_use_case.h"

#include "core/media/thumbnail_repository.h"

#include <vector>

namespace velmora {

PrepareThumbnailsUseCase::PrepareThumbnailsUseCase(ThumbnailRepository &repository)
    : m_repository(repository)
{
}

QCoro::Task<Either<Unit>> PrepareThumbnailsUseCase::call(PrepareThumbnailsParams params)
{
    for (const QString &folder : std::as_const(params.forget))
        m_repository.forget(folder);
    // Tasks start eagerly, so all folders are prepared at the same time.
    std::vector<QCoro::Task<Either<Unit>>> running;
    running.reserve(static_cast<size_t>(params.folders.size()));
    for (const QString &folder : std::as_const(params.folders))
        running.push_back(m_repository.prepare(folder));
    for (auto &task : running) {
        const Either<Unit> done = co_await task;
        // The first failure in list order is returned without awaiting the later folders. With no
        // folders, the result is success.
        if (done.isLeft())
            co_return done;
    }
    co_return rightUnit();
}

} // namespace velmora
