#pragma once
#include "features/photo_filter/import/data/datasources/import_file_picker.h"
#include "features/photo_filter/import/data/datasources/import_local_datasource.h"

#include <memory>

class QNetworkAccessManager;

namespace velmora {

class VisionTextRecognizer;

// Picker + file readers + Vision OCR. Files are read and images prepared on worker threads; the
// coroutines themselves resume on the caller's event loop. Created once and shared.
class ImportLocalDatasourceImpl : public ImportLocalDatasource
{
public:
    ImportLocalDatasourceImpl(ImportFilePicker &picker, QNetworkAccessManager &network);
    ~ImportLocalDatasourceImpl() override;

    QCoro::Task<QStringList> importFromTxt() override;
    QCoro::Task<QStringList> importFromCsv() override;
    QCoro::Task<QStringList> importFromExcel() override;
    QCoro::Task<OCRResult> importFromImages(OCRProgressCallback onProgress) override;

    // The image part of importFromImages without the picker: reads every path in order.
    QCoro::Task<OCRResult> recognizeImages(QStringList imagePaths, OCRProgressCallback onProgress);

private:
    QCoro::Task<QString> pickOne(QStringList extensions);

    ImportFilePicker &m_picker;
    std::unique_ptr<VisionTextRecognizer> m_recognizer;
};

} // namespace velmora
