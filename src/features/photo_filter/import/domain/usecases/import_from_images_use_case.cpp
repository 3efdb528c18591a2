/*
 * Passes the caller's progress callback to the repository's image import and returns its result
 * unchanged.
 */
#include "features/photo_filter/import/domain/usecases/import_from_images_use_case.h"

namespace velmora {

QCoro::Task<Either<OCRResult>> ImportFromImagesUseCase::call(ImportFromImagesParams params)
{
    co_return co_await m_repository.importFromImages(std::move(params.onProgress));
}

} // namespace velmora
