#pragma once
#include "core/usecase/usecase.h"
#include "features/tunnel/domain/repositories/local_server_repository.h"

namespace velmora {

struct SearchFoldersParams
{
    QString query;
};

// The watch folders whose name contains the query, ignoring case and Vietnamese accents. The web
// service searches through the local server instead; this serves in-app callers.
class SearchFoldersUseCase : public UseCase<QStringList, SearchFoldersParams>
{
public:
    explicit SearchFoldersUseCase(LocalServerRepository &repository) : m_repository(repository) {}
    QCoro::Task<Either<QStringList>> call(SearchFoldersParams params) override;

private:
    LocalServerRepository &m_repository;
};

} // namespace velmora
