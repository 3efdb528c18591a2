/*
 * Adapts the local file datasource to Either results. Each method awaits the datasource's task and
 * wraps its value as a success. Any exception of any type becomes Failure::file, carrying the text
 * from currentErrorText(). The message is captured inside the handler, and the failure is returned
 * after it.
 */
#include "features/photo_filter/data/repositories/file_repository_impl.h"

#include "core/error/exceptions.h"

namespace velmora {

// An empty optional from the datasource passes through as a success, not as a failure.
QCoro::Task<Either<std::optional<QString>>> FileRepositoryImpl::selectFolder()
{
    QString message;
    try {
        auto picking = m_files->selectFolder();
        std::optional<QString> folder = co_await std::move(picking);
        co_return Either<std::optional<QString>>(std::move(folder));
    } catch (...) {
        message = currentErrorText();
    }
    co_return Failure::file(message);
}

// A false result is still a success; only a thrown exception turns into a failure.
QCoro::Task<Either<bool>> FileRepositoryImpl::openFolder(QString path)
{
    QString message;
    try {
        auto opening = m_files->openFolder(std::move(path));
        const bool opened = co_await std::move(opening);
        co_return Either<bool>(opened);
    } catch (...) {
        message = currentErrorText();
    }
    co_return Failure::file(message);
}

QCoro::Task<Either<QString>> FileRepositoryImpl::exportNotFoundList(QStringList notFoundNames, QString destinationFolder)
{
    QString message;
    try {
        auto exporting = m_files->exportNotFoundList(std::move(notFoundNames), std::move(destinationFolder));
        QString path = co_await std::move(exporting);
        co_return Either<QString>(std::move(path));
    } catch (...) {
        message = currentErrorText();
    }
    co_return Failure::file(message);
}

} // namespace velmora
