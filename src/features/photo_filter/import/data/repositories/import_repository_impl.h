/*
 * Declares the repository that forwards the four imports to an ImportLocalDatasource and reports
 * failures as Either values instead of exceptions.
 */
#pragma once
#include "features/photo_filter/import/data/datasources/import_local_datasource.h"
#include "features/photo_filter/import/domain/repositories/import_repository.h"

namespace velmora {

class ImportRepositoryImpl : public ImportRepository
{
public:
    // Stores only a reference, so the datasource must outlive this repository.
    explicit ImportRepositoryImpl(ImportLocalDatasource &datasource) : m_datasource(datasource) {}

    QCoro::Task<Either<QStringList>> importFromTxt() override;
    QCoro::Task<Either<QStringList>> importFromCsv() override;
    QCoro::Task<Either<QStringList>> importFromExcel() override;
    QCoro::Task<Either<OCRResult>> importFromImages(OCRProgressCallback onProgress) override;

private:
    // Every import method awaits this shared datasource.
    ImportLocalDatasource &m_datasource;
};

} // namespace velmora
