#pragma once
#include "core/usecase/usecase.h"
#include "features/photo_filter/import/domain/repositories/import_repository.h"

namespace velmora {

// Lets the user pick images and reads names from them by OCR, reporting progress per image.
class ImportFromImagesUseCase : public UseCase<OCRResult, ImportFromImagesParams>
{
public:
    explicit ImportFromImagesUseCase(ImportRepository &repository) : m_repository(repository) {}
    QCoro::Task<Either<OCRResult>> call(ImportFromImagesParams params) override;

private:
    ImportRepository &m_repository;
};

} // namespace velmora
