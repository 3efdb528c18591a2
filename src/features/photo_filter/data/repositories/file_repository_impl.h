/*
 * Declares the FileRepository implementation that forwards folder picking, folder opening and the
 * not-found export to one shared FileLocalDatasource.
 */
#pragma once
#include "features/photo_filter/data/datasources/file_local_datasource.h"
#include "features/photo_filter/domain/repositories/file_repository.h"

#include <memory>

namespace velmora {

class FileRepositoryImpl : public FileRepository
{
public:
    explicit FileRepositoryImpl(std::shared_ptr<FileLocalDatasource> files) : m_files(std::move(files)) {}
    QCoro::Task<Either<std::optional<QString>>> selectFolder() override;
    QCoro::Task<Either<bool>> openFolder(QString path) override;
    QCoro::Task<Either<QString>> exportNotFoundList(QStringList notFoundNames, QString destinationFolder) override;

private:
    // Dereferenced on every call without a check, so it must be non-null.
    std::shared_ptr<FileLocalDatasource> m_files;
};

} // namespace velmora
