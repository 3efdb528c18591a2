#pragma once
#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <QUrl>

namespace velmora {

// The system file picker as the imports need it. The app provides the real dialog; tests a fake.
class ImportFilePicker
{
public:
    enum class FileType {
        Custom, // limited to `extensions` (no dot, e.g. "xlsx")
        Image, // any image file; `extensions` is ignored
    };

    virtual ~ImportFilePicker() = default;

    // The picked entries, in picking order; empty when the user cancels. Entries without a local
    // path are ignored by the caller. May throw on a platform error.
    virtual QCoro::Task<QList<QUrl>> pickFiles(FileType type, QStringList extensions, bool allowMultiple) = 0;
};

} // namespace velmora
