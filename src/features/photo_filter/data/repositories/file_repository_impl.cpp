#include "features/photo_filter/data/repositories/file_repository_impl.h"

#include "core/error/exceptions.h"

namespace velmora {

QCoro::Task<Either<std::optional<QString>>> FileRepositoryImpl::selectFolder()
{
    QString message;
    try {
        co_return Either<std::optional<QString>>(co_await m_files->selectFolder());
    } catch (...) {
        message = currentErrorText();
    }
    co_return Failure::file(message);
}

QCoro::Task<Either<bool>> FileRepositoryImpl::openFolder(QString path)
{
    QString message;
    try {
        co_return Either<bool>(co_await m_files->openFolder(std::move(path)));
    } catch (...) {
        message = currentErrorText();
    }
    co_return Failure::file(message);
}

QCoro::Task<Either<QString>> FileRepositoryImpl::exportNotFoundList(QStringList notFoundNames, QString destinationFolder)
{
    QString message;
    try {
        co_return Either<QString>(co_await m_files->exportNotFoundList(std::move(notFoundNames),
                                                                       std::move(destinationFolder)));
    } catch (...) {
        message = currentErrorText();
    }
    co_return Failure::file(message);
}

} // namespace velmora
