#pragma once
#include "core/media/thumbnail_repository.h"

namespace velmora {

// Hands out the thumbnail progress stream: connect to ThumbnailRepository::watchProgress on the
// returned object.
class WatchThumbnailProgressUseCase
{
public:
    explicit WatchThumbnailProgressUseCase(ThumbnailRepository &repository) : m_repository(repository) {}
    [[nodiscard]] ThumbnailRepository *call(NoParams = {}) const { return &m_repository; }

private:
    ThumbnailRepository &m_repository;
};

} // namespace velmora
