#pragma once
#include "core/error/either.h"
#include "features/photo_filter/import/domain/entities/import_from_images_params.h"
#include "features/photo_filter/import/domain/entities/ocr_result.h"

#include <QCoro/QCoroTask>
#include <QStringList>

namespace velmora {

// The four name-list imports as either-values: any raised error becomes a file failure whose
// message is the error's text form. A cancelled picker gives an empty list / empty OCRResult.
class ImportRepository
{
public:
    virtual ~ImportRepository() = default;
    virtual QCoro::Task<Either<QStringList>> importFromTxt() = 0;
    virtual QCoro::Task<Either<QStringList>> importFromCsv() = 0;
    virtual QCoro::Task<Either<QStringList>> importFromExcel() = 0;
    virtual QCoro::Task<Either<OCRResult>> importFromImages(OCRProgressCallback onProgress) = 0;
};

} // namespace velmora
