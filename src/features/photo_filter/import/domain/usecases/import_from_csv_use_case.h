#pragma once
#include "core/usecase/usecase.h"
#include "features/photo_filter/import/domain/repositories/import_repository.h"

namespace velmora {

// Lets the user pick a CSV file and returns the first column's text cells.
class ImportFromCsvUseCase : public UseCase<QStringList, NoParams>
{
public:
    explicit ImportFromCsvUseCase(ImportRepository &repository) : m_repository(repository) {}
    QCoro::Task<Either<QStringList>> call(NoParams params) override;

private:
    ImportRepository &m_repository;
};

} // namespace velmora
