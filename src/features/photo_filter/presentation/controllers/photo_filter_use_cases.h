/*
 * Declares the bundle of use case factories that the photo filter controller draws from. There is
 * one std::function per operation, each returning a new UseCase for the given result and parameter
 * types.
 */
#pragma once
#include "core/usecase/usecase.h"
#include "features/photo_filter/domain/usecases/export_not_found_list_usecase.h"
#include "features/photo_filter/domain/usecases/filter_images_usecase.h"
#include "features/photo_filter/domain/usecases/open_folder_usecase.h"
#include "features/photo_filter/import/domain/entities/import_from_images_params.h"
#include "features/photo_filter/import/domain/entities/ocr_result.h"

#include <functional>
#include <memory>

namespace velmora {

// These are only declared, because the header handles these repositories through shared pointers
// alone.
class FileRepository;
class PhotoFilterRepository;
class ImportRepository;

// Where the photo filter controller gets a fresh use case for each operation.
struct PhotoFilterUseCases
{
    // A factory returns ownership of a new use case; calling a default-constructed, empty factory
    // throws std::bad_function_call.
    template<typename T, typename P>
    using Factory = std::function<std::unique_ptr<UseCase<T, P>>()>;

    Factory<std::optional<QString>, NoParams> selectFolder;
    Factory<bool, OpenFolderParams> openFolder;
    Factory<QString, ExportNotFoundListParams> exportNotFoundList;
    Factory<FilterResult, FilterImagesParams> filterImages;
    Factory<QStringList, NoParams> importFromTxt;
    Factory<QStringList, NoParams> importFromCsv;
    Factory<QStringList, NoParams> importFromExcel;
    // Unlike the list imports, image import yields an OCRResult and takes parameters.
    Factory<OCRResult, ImportFromImagesParams> importFromImages;

    // The production use cases over shared repositories (kept alive by the factories).
    [[nodiscard]] static PhotoFilterUseCases fromRepositories(std::shared_ptr<FileRepository> files,
                                                              std::shared_ptr<PhotoFilterRepository> filter,
                                                              std::shared_ptr<ImportRepository> imports);
};

} // namespace velmora
