#pragma once
#include "core/usecase/usecase.h"

#include <QStringList>

namespace velmora {

class ThumbnailRepository;

struct PrepareThumbnailsParams
{
    QStringList folders;
    QStringList forget; // folders whose progress and queued work are dropped first

    friend bool operator==(const PrepareThumbnailsParams &, const PrepareThumbnailsParams &) = default;
};

// Forgets the given folders, then prepares all folders at once; completes when all are prepared.
class PrepareThumbnailsUseCase : public UseCase<Unit, PrepareThumbnailsParams>
{
public:
    explicit PrepareThumbnailsUseCase(ThumbnailRepository &repository);
    QCoro::Task<Either<Unit>> call(PrepareThumbnailsParams params) override;

private:
    ThumbnailRepository &m_repository;
};

} // namespace velmora
