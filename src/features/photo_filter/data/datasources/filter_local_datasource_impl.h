#pragma once
#include "features/photo_filter/data/datasources/file_local_datasource.h"
#include "features/photo_filter/data/datasources/filter_local_datasource.h"
#include "features/photo_filter/data/datasources/metadata_local_datasource.h"

#include <QElapsedTimer>

#include <memory>

namespace velmora {

// The filter engine over the file layer. Keeps no state of its own; one instance serves every run.
// Matching runs on a worker; reports and copies are sequenced on the calling thread.
class FilterLocalDatasourceImpl : public FilterLocalDatasource
{
public:
    FilterLocalDatasourceImpl(std::shared_ptr<FileLocalDatasource> files,
                              std::shared_ptr<MetadataLocalDatasource> metadata = nullptr);

    QCoro::Task<FilterResult> filterImages(FilterConfig config, DuplicateFileHandler onDuplicateFile,
                                           FilterProgressHandler onProgress) override;

private:
    QCoro::Task<FilterResult> run(FilterConfig config, DuplicateFileHandler onDuplicateFile,
                                  FilterProgressHandler onProgress, QElapsedTimer stopwatch);

    std::shared_ptr<FileLocalDatasource> m_files;
    std::shared_ptr<MetadataLocalDatasource> m_metadata;
};

} // namespace velmora
