#pragma once
#include "features/photo_filter/import/domain/entities/import_from_images_params.h"
#include "features/photo_filter/import/domain/entities/ocr_result.h"

#include <QCoro/QCoroTask>
#include <QStringList>

namespace velmora {

// Asks the user for a name-list source and reads it. Throws AppException on failure; a cancelled
// picker gives an empty list / the empty OCRResult.
class ImportLocalDatasource
{
public:
    virtual ~ImportLocalDatasource() = default;
    virtual QCoro::Task<QStringList> importFromTxt() = 0;
    virtual QCoro::Task<QStringList> importFromCsv() = 0;
    virtual QCoro::Task<QStringList> importFromExcel() = 0;
    // Per-image failures are part of the result; only a picker error throws.
    virtual QCoro::Task<OCRResult> importFromImages(OCRProgressCallback onProgress) = 0;
};

} // namespace velmora
