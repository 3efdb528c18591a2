/*
 * Adapts the shared ImageVariantCache to the repository interface. Preparing and forgetting pass
 * straight through to the cache, and every progress change the cache signals is re-emitted as
 * watchProgress with that folder's current counts.
 */
#include "core/media/thumbnail_repository_impl.h"

#include "core/media/image_variant_cache.h"

namespace velmora {

ThumbnailRepositoryImpl::ThumbnailRepositoryImpl(ImageVariantCache &cache, QObject *parent)
    : ThumbnailRepository(parent)
    , m_cache(cache)
{
    connect(&m_cache, &ImageVariantCache::progressChanged, this, [this](const QString &folder) {
        Q_EMIT watchProgress(folder, m_cache.progressOf(folder).value_or(ThumbnailProgress{}));
    });
}

// Yields rightUnit once the cache's preparation task completes; nothing here produces a Left
// value.
QCoro::Task<Either<Unit>> ThumbnailRepositoryImpl::prepare(QString folder)
{
    QCoro::Task<void> preparing = m_cache.prepareFolderAsync(folder);
    co_await preparing;
    co_return rightUnit();
}

void ThumbnailRepositoryImpl::forget(const QString &folder)
{
    m_cache.forgetFolder(folder);
}

} // namespace velmora
