/*
 * Wires each photo filter operation to a factory that builds a new production use case on every
 * call. Each factory lambda captures its repository's shared pointer by value, so the repositories
 * live as long as any copy of the returned struct. The import use cases take a repository
 * reference instead, so Owning wraps each of them together with the shared pointer that backs that
 * reference.
 */
#include "features/photo_filter/presentation/controllers/photo_filter_use_cases.h"

#include "features/photo_filter/domain/usecases/select_folder_usecase.h"
#include "features/photo_filter/import/domain/usecases/import_from_csv_use_case.h"
#include "features/photo_filter/import/domain/usecases/import_from_excel_use_case.h"
#include "features/photo_filter/import/domain/usecases/import_from_images_use_case.h"
#include "features/photo_filter/import/domain/usecases/import_from_txt_use_case.h"

namespace velmora {

namespace {

// An import use case that also keeps its repository alive, since the import use cases hold a
// reference to it.
template<typename Base, typename T, typename P>
class Owning : public UseCase<T, P>
{
public:
    // m_repo is declared before m_inner, so it is set before m_inner binds to *m_repo and is
    // destroyed after it; reordering the members would bind to an empty pointer.
    explicit Owning(std::shared_ptr<ImportRepository> repo) : m_repo(std::move(repo)), m_inner(*m_repo) {}
    QCoro::Task<Either<T>> call(P params) override { return m_inner.call(std::move(params)); }

private:
    std::shared_ptr<ImportRepository> m_repo;
    Base m_inner;
};

} // namespace

PhotoFilterUseCases PhotoFilterUseCases::fromRepositories(std::shared_ptr<FileRepository> files,
                                                          std::shared_ptr<PhotoFilterRepository> filter,
                                                          std::shared_ptr<ImportRepository> imports)
{
    PhotoFilterUseCases u;
    // The three file operations share one FileRepository instance.
    u.selectFolder = [files] { return std::make_unique<SelectFolderUseCase>(files); };
    u.openFolder = [files] { return std::make_unique<OpenFolderUseCase>(files); };
    u.exportNotFoundList = [files] { return std::make_unique<ExportNotFoundListUseCase>(files); };
    u.filterImages = [filter] { return std::make_unique<FilterImagesUseCase>(filter); };
    u.importFromTxt = [imports] { return std::make_unique<Owning<ImportFromTxtUseCase, QStringList, NoParams>>(imports); };
    u.importFromCsv = [imports] { return std::make_unique<Owning<ImportFromCsvUseCase, QStringList, NoParams>>(imports); };
    u.importFromExcel = [imports] {
        return std::make_unique<Owning<ImportFromExcelUseCase, QStringList, NoParams>>(imports);
    };
    u.importFromImages = [imports] {
        return std::make_unique<Owning<ImportFromImagesUseCase, OCRResult, ImportFromImagesParams>>(imports);
    };
    return u;
}

} // namespace velmora
