#pragma once
#include "features/photo_filter/data/platform/folder_picker.h"
#include "features/photo_filter/import/data/datasources/import_file_picker.h"

namespace velmora {

// The system's folder dialog. Headless runs have no dialog and answer "cancelled".
class DialogFolderPicker : public FolderPicker
{
public:
    QCoro::Task<std::optional<QString>> pickFolder() override;
};

// The system's file dialog for name-list imports.
class DialogImportFilePicker : public ImportFilePicker
{
public:
    QCoro::Task<QList<QUrl>> pickFiles(FileType type, QStringList extensions, bool allowMultiple) override;
};

} // namespace velmora
