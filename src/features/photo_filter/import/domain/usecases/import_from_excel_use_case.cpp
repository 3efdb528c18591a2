/*
 * Forwards the Excel import to the repository and returns its either-value unchanged.
 */
#include "features/photo_filter/import/domain/usecases/import_from_excel_use_case.h"

namespace velmora {

QCoro::Task<Either<QStringList>> ImportFromExcelUseCase::call(NoParams params)
{
    Q_UNUSED(params);
    co_return co_await m_repository.importFromExcel();
}

} // namespace velmora
