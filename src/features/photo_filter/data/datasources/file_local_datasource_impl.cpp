/*
 * Implements the photo filter's file layer on the local disk. Each blocking step (directory
 * listing, existence tests, folder creation, byte copies, the export write) runs through
 * runOnWorker, and the coroutine resumes on the caller's side afterwards. Copies pass through
 * m_gate. After each copy and after each run, platform commands from m_commands go through
 * m_runner, and their failures are ignored. Raising methods capture the inner exception first,
 * then throw one AppException whose text starts with a translated prefix.
 */
#include "features/photo_filter/data/datasources/file_local_datasource_impl.h"

#include "core/error/exceptions.h"
#include "features/photo_filter/data/datasources/file_copier.h"
#include "features/photo_filter/data/datasources/worker_call.h"
#include "features/photo_filter/domain/entities/file_formats.h"
#include "features/photo_filter/domain/services/file_name_parts.h"
#include "i18n/i18n.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace velmora {

namespace {

// Direct entries of a folder that are files (following links), in directory order.
QStringList listPhotoFiles(const QString &folderPath)
{
    // A missing folder or a plain file is reported in Vietnamese before opendir runs. The caller
    // later prefixes this text with its own translated message.
    if (!QFileInfo(folderPath).isDir())
        throw AppException(QStringLiteral("Thư mục không tồn tại"));
    const QByteArray encoded = QFile::encodeName(folderPath);
    DIR *dir = ::opendir(encoded.constData());
    if (!dir)
        throw AppException(QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + folderPath);
    const QDir base(folderPath);
    QStringList out;
    // readdir signals both the end and a failure by returning null, so errno must be zero before
    // each call to tell the two apart.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        // The extension is checked before any stat, so files that are not photos never cost a
        // system call.
        if (!FileFormats::isScanned(FileNameParts::extension(name).toLower()))
            continue;
        const QByteArray full = encoded + '/' + entry->d_name;
        bool isFile = false;
#ifdef _DIRENT_HAVE_D_TYPE
        // DT_REG is trusted directly. Links and unknown types need stat, which follows the link to
        // its target. Every other type, such as a directory or a socket, is skipped.
        if (entry->d_type == DT_REG) {
            isFile = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFile = ::stat(full.constData(), &st) == 0 && S_ISREG(st.st_mode);
        }
#else
        struct stat st {};
        isFile = ::stat(full.constData(), &st) == 0 && S_ISREG(st.st_mode);
#endif
        if (isFile)
            out.append(base.filePath(name));
        // stat may have set errno for this entry, so it is cleared again. Otherwise the
        // end-of-listing check would report a failed stat as a read error.
        errno = 0;
    }
    // errno is saved before closedir can change it.
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0)
        throw AppException(QString::fromLocal8Bit(std::strerror(readError)) + QStringLiteral(": ") + folderPath);
    return out;
}

// Copies on a worker; progress is posted back to `target`'s thread in order and delivered before
// this returns, so nothing the caller reports afterwards can overtake it.
QCoro::Task<> copyBytes(QString sourcePath, QString destinationPath, FileLocalDatasource::CopyProgress onProgress)
{
    // A QObject created on the calling thread serves only as the receiver of the queued progress
    // calls. It lives until this coroutine ends, so the raw pointer held by the worker's callback
    // stays valid for the whole copy.
    auto relay = std::make_unique<QObject>();
    QObject *target = relay.get();
    const FileCopier::Progress deliver = [target, onProgress](qint64 copied, qint64 total) {
        QMetaObject::invokeMethod(
            target, [onProgress, copied, total] {
                if (onProgress)
                    onProgress(copied, total);
            },
            Qt::QueuedConnection);
    };
    std::exception_ptr error;
    try {
        const auto job = [sourcePath, destinationPath, deliver] {
            FileCopier::copy(sourcePath, destinationPath, deliver);
        };
        // The copy's exception is caught here rather than let through, so the pending progress
        // calls are still flushed below on both success and failure.
        co_await runOnWorker(job);
    } catch (...) {
        error = std::current_exception();
    }
    // The worker has finished, so no more calls can be posted. This delivers every queued progress
    // call synchronously, in posting order, before the result or the error goes back to the
    // caller.
    QCoreApplication::sendPostedEvents(target, QEvent::MetaCall);
    if (error)
        std::rethrow_exception(error);
}

} // namespace

FileLocalDatasourceImpl::FileLocalDatasourceImpl(std::shared_ptr<FolderPicker> picker,
                                                 std::shared_ptr<CommandRunner> runner, FileCommands commands,
                                                 Clock clock)
    : m_picker(std::move(picker)), m_runner(std::move(runner)), m_commands(commands), m_clock(std::move(clock))
{
}

QString FileLocalDatasourceImpl::notFoundFileName(const QDateTime &localTime)
{
    // For example, 31 Jan 2025 at 23:59:59 gives "not_found_20250131_235959.txt", so two exports
    // within the same second get the same name.
    return QStringLiteral("not_found_") + localTime.toString(QStringLiteral("yyyyMMdd_HHmmss"))
        + QStringLiteral(".txt");
}

// The throw after the catch runs only when the listing failed, because success returns from inside
// the try. The error text becomes "<translated prefix> <inner text>".
QCoro::Task<QStringList> FileLocalDatasourceImpl::getImageFilesFromFolder(QString folderPath)
{
    std::exception_ptr error;
    try {
        const auto job = [folderPath] { return listPhotoFiles(folderPath); };
        auto listing = runOnWorker(job);
        QStringList files = co_await std::move(listing);
        co_return files;
    } catch (...) {
        error = std::current_exception();
    }
    throw AppException(translate("photoFilter.errorReadingFolder") + QLatin1Char(' ') + exceptionText(error));
}

QCoro::Task<bool> FileLocalDatasourceImpl::fileExists(QString path)
{
    try {
        // Any exception from the worker is swallowed and the answer is false, so callers can await
        // this without a try.
        const auto job = [path] { return QFileInfo(path).isFile(); };
        auto testing = runOnWorker(job);
        const bool exists = co_await std::move(testing);
        co_return exists;
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<bool> FileLocalDatasourceImpl::directoryExists(QString path)
{
    try {
        const auto job = [path] { return QFileInfo(path).isDir(); };
        auto testing = runOnWorker(job);
        const bool exists = co_await std::move(testing);
        co_return exists;
    } catch (...) {
    }
    co_return false;
}

// Folder creation and the copy are separate steps. A failed mkpath skips the gate and the copy
// entirely, and its error reaches the same translated throw.
QCoro::Task<bool> FileLocalDatasourceImpl::copyFile(QString sourcePath, QString destinationPath, bool /*overwrite*/,
                                                     CopyProgress onProgress)
{
    std::exception_ptr error;
    try {
        const auto job = [destinationPath] {
            const QString parent = QFileInfo(destinationPath).absolutePath();
            if (!QDir().mkpath(parent))
                throw AppException(QStringLiteral("Cannot create folder ") + parent);
        };
        co_await runOnWorker(job);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        // At most the gate's capacity of copies, together with their attribute clean-up, run at
        // once. Later callers wait their turn here.
        co_await m_gate.acquire();
        try {
            co_await copyBytes(sourcePath, destinationPath, onProgress);
            // The attribute removal runs while the gate is still held. runAll swallows every
            // command failure, so only copyBytes can make this step raise.
            co_await runAll(m_commands.attributeRemoval(destinationPath));
        } catch (...) {
            error = std::current_exception();
        }
        // The release sits outside the inner try, so the slot is freed on success and failure
        // alike. Without it, a failed copy would shrink the gate permanently.
        m_gate.release();
    }
    if (error)
        throw AppException(translate("photoFilter.errorCopyingFile") + QLatin1Char(' ') + exceptionText(error));
    co_return true;
}

QCoro::Task<> FileLocalDatasourceImpl::optimizeDirectoryForFastDeletion(QString folderPath, QStringList copiedPaths)
{
    co_await runAll(m_commands.destinationCleanup(folderPath, copiedPaths));
}

QCoro::Task<QString> FileLocalDatasourceImpl::exportNotFoundList(QStringList names, QString folderPath)
{
    // The timestamp comes from the injected clock on the calling thread, before the worker starts.
    const QString fileName = notFoundFileName(m_clock());
    QString innerText;
    try {
        const auto job = [names, folderPath, fileName]() -> std::optional<QString> {
            if (!QFileInfo(folderPath).isDir())
                return std::nullopt;
            const QString path = QDir(folderPath).filePath(fileName);
            QByteArray content;
            for (const QString &name : names)
                content += name.toUtf8() + '\n';
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed write leaves no partial list at the path.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
                throw AppException(file.errorString());
            return path;
        };
        const std::optional<QString> written = co_await runOnWorker(job);
        if (written)
            co_return *written;
        // A missing folder comes back as nullopt rather than an exception. Its text is built here,
        // so both failure paths share the single throw below.
        innerText = AppException(translate("photoFilter.errorOpeningFolder") + QStringLiteral(": ") + folderPath).text();
    } catch (...) {
        innerText = currentErrorText();
    }
    throw AppException(translate("photoFilter.exportError") + QStringLiteral(": ") + innerText);
}

QCoro::Task<std::optional<QString>> FileLocalDatasourceImpl::selectFolder()
{
    std::exception_ptr error;
    try {
        auto picking = m_picker->pickFolder();
        // A cancelled picker returns nullopt, which passes through unchanged. Only a picker
        // exception is wrapped.
        std::optional<QString> folder = co_await std::move(picking);
        co_return folder;
    } catch (...) {
        error = std::current_exception();
    }
    throw AppException(translate("photoFilter.errorSelectingFolder") + QLatin1Char(' ') + exceptionText(error));
}

QCoro::Task<bool> FileLocalDatasourceImpl::openFolder(QString folderPath)
{
    try {
        // directoryExists never raises, so a missing folder simply yields false without running
        // anything.
        if (!co_await directoryExists(folderPath))
            co_return false;
        const auto command = m_commands.revealFolder(QFileInfo(folderPath).absoluteFilePath());
        if (!command)
            co_return false;
        auto running = m_runner->run(*command);
        // The runner reports -1 for start failures, crashes and timeouts, so any outcome other
        // than exit status 0 means false.
        const int exitCode = co_await std::move(running);
        co_return exitCode == 0;
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<> FileLocalDatasourceImpl::runAll(QList<PlatformCommand> commands)
{
    // Exit statuses and start failures are ignored: the tools may be missing.
    for (const PlatformCommand &command : commands) {
        try {
            // The commands run one after another in list order, and each is awaited before the
            // next starts.
            co_await m_runner->run(command);
        } catch (...) {
        }
    }
}

} // namespace velmora
