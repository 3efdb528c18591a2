/*
 * Adapts the import datasource to the repository interface. Each method awaits the matching
 * datasource call and returns its result, and turns any exception thrown while awaiting into
 * Failure::file carrying currentErrorText(). Callers therefore receive an Either instead of an
 * exception.
 */
#include "features/photo_filter/import/data/repositories/import_repository_impl.h"

#include "core/error/exceptions.h"

namespace velmora {

QCoro::Task<Either<QStringList>> ImportRepositoryImpl::importFromTxt()
{
    try {
        co_return co_await m_datasource.importFromTxt();
    } catch (...) {
        co_return Failure::file(currentErrorText());
    }
}

QCoro::Task<Either<QStringList>> ImportRepositoryImpl::importFromCsv()
{
    try {
        co_return co_await m_datasource.importFromCsv();
    } catch (...) {
        co_return Failure::file(currentErrorText());
    }
}

QCoro::Task<Either<QStringList>> ImportRepositoryImpl::importFromExcel()
{
    try {
        co_return co_await m_datasource.importFromExcel();
    } catch (...) {
        co_return Failure::file(currentErrorText());
    }
}

QCoro::Task<Either<OCRResult>> ImportRepositoryImpl::importFromImages(OCRProgressCallback onProgress)
{
    try {
        // The progress callback is moved through to the datasource unchanged.
        co_return co_await m_datasource.importFromImages(std::move(onProgress));
    } catch (...) {
        co_return Failure::file(currentErrorText());
    }
}

} // namespace velmora
