/*
 * Declares the disk-backed file layer. Its collaborators are injected: the picker for folder
 * choice, the runner for child processes, the platform command set and a clock for export names. A
 * single gate shared by every copyFile call caps concurrent copies.
 */
#pragma once
#include "features/photo_filter/data/datasources/copy_gate.h"
#include "features/photo_filter/data/datasources/file_local_datasource.h"
#include "features/photo_filter/data/platform/command_runner.h"
#include "features/photo_filter/data/platform/file_commands.h"
#include "features/photo_filter/data/platform/folder_picker.h"

#include <QDateTime>

#include <memory>

namespace velmora {

// FileLocalDatasource on the local disk. Listing, tests, copies and the export run on worker
// threads; at most three copies run at once (first come, first served).
class FileLocalDatasourceImpl : public FileLocalDatasource
{
public:
    using Clock = std::function<QDateTime()>;

    // The defaults pick the commands for the build platform and the local wall clock. Tests can
    // pass their own values to get fixed commands and fixed file names.
    FileLocalDatasourceImpl(std::shared_ptr<FolderPicker> picker, std::shared_ptr<CommandRunner> runner,
                            FileCommands commands = FileCommands::forCurrentPlatform(),
                            Clock clock = &QDateTime::currentDateTime);

    QCoro::Task<QStringList> getImageFilesFromFolder(QString folderPath) override;
    QCoro::Task<bool> fileExists(QString path) override;
    QCoro::Task<bool> directoryExists(QString path) override;
    QCoro::Task<bool> copyFile(QString sourcePath, QString destinationPath, bool overwrite,
                               CopyProgress onProgress) override;
    QCoro::Task<> optimizeDirectoryForFastDeletion(QString folderPath, QStringList copiedPaths) override;
    QCoro::Task<QString> exportNotFoundList(QStringList names, QString folderPath) override;
    QCoro::Task<std::optional<QString>> selectFolder() override;
    QCoro::Task<bool> openFolder(QString folderPath) override;

    // Exposes the same gate instance that copyFile waits on.
    [[nodiscard]] CopyGate &copyGate() { return m_gate; }

    // "not_found_20250131_235959.txt"
    [[nodiscard]] static QString notFoundFileName(const QDateTime &localTime);

private:
    QCoro::Task<> runAll(QList<PlatformCommand> commands);

    std::shared_ptr<FolderPicker> m_picker;
    std::shared_ptr<CommandRunner> m_runner;
    FileCommands m_commands;
    // Called once per export to stamp the file name.
    Clock m_clock;
    // The capacity of three is fixed at construction and shared by every copy this instance
    // performs.
    CopyGate m_gate{3};
};

} // namespace velmora
