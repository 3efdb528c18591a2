#pragma once
#include <QCoro/QCoroTask>

#include <QStringList>

#include <functional>
#include <optional>

namespace velmora {

// The photo filter's file-system layer. Operations that raise throw AppException.
class FileLocalDatasource
{
public:
    using CopyProgress = std::function<void(qint64 copied, qint64 total)>;

    virtual ~FileLocalDatasource() = default;

    // Full paths of the folder's top-level photo files, in listing order. Raises.
    virtual QCoro::Task<QStringList> getImageFilesFromFolder(QString folderPath) = 0;
    // False on any error.
    virtual QCoro::Task<bool> fileExists(QString path) = 0;
    virtual QCoro::Task<bool> directoryExists(QString path) = 0;
    // Replaces any existing destination; progress comes after every chunk, on the caller's thread.
    // Returns true. Raises.
    virtual QCoro::Task<bool> copyFile(QString sourcePath, QString destinationPath, bool overwrite,
                                       CopyProgress onProgress) = 0;
    // Clean-up of a destination after a run. Never raises.
    virtual QCoro::Task<> optimizeDirectoryForFastDeletion(QString folderPath, QStringList copiedPaths) = 0;
    // Writes the names to "not_found_<yyyyMMdd_HHmmss>.txt" in the folder; returns its path. Raises.
    virtual QCoro::Task<QString> exportNotFoundList(QStringList names, QString folderPath) = 0;
    // The chosen folder, or nothing when cancelled. Raises.
    virtual QCoro::Task<std::optional<QString>> selectFolder() = 0;
    // Shows the folder in the file manager; false when it is missing or the command fails.
    virtual QCoro::Task<bool> openFolder(QString folderPath) = 0;
};

} // namespace velmora
