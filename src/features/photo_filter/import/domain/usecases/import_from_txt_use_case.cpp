/*
 * Forwards the TXT import to the repository and returns its either-value unchanged.
 */
#include "features/photo_filter/import/domain/usecases/import_from_txt_use_case.h"

namespace velmora {

QCoro::Task<Either<QStringList>> ImportFromTxtUseCase::call(NoParams params)
{
    Q_UNUSED(params);
    co_return co_await m_repository.importFromTxt();
}

} // namespace velmora
