/*
 * Forwards the CSV import to the repository and returns its either-value unchanged.
 */
#include "features/photo_filter/import/domain/usecases/import_from_csv_use_case.h"

namespace velmora {

QCoro::Task<Either<QStringList>> ImportFromCsvUseCase::call(NoParams params)
{
    Q_UNUSED(params);
    co_return co_await m_repository.importFromCsv();
}

} // namespace velmora
