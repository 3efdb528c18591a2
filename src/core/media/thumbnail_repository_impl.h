/*
 * Declares the repository that forwards to an ImageVariantCache held by reference, so the cache
 * must outlive this object.
 */
#pragma once
#include "core/media/thumbnail_repository.h"

namespace velmora {

class ImageVariantCache;

// ThumbnailRepository over the process's variant cache.
class ThumbnailRepositoryImpl : public ThumbnailRepository
{
    Q_OBJECT

public:
    explicit ThumbnailRepositoryImpl(ImageVariantCache &cache, QObject *parent = nullptr);

    QCoro::Task<Either<Unit>> prepare(QString folder) override;
    void forget(const QString &folder) override;

private:
    ImageVariantCache &m_cache;
};

} // namespace velmora
