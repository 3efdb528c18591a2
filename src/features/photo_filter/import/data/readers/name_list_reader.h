#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// Reads a name list straight from a path (no picker): what the imports and the command line share.
// Errors are AppExceptions carrying the same wrapped messages the imports report, e.g.
// "Error importing from Excel file: Exception: Error reading Excel file: Exception: ...".
class NameListReader
{
public:
    enum class Kind { Txt, Csv, Excel };

    // Picks the kind from the extension (.txt, .csv, .xlsx, .xls; case-insensitive) and reads the
    // file on a worker thread. Throws AppException for an unknown extension or unreadable file.
    [[nodiscard]] static QCoro::Task<QStringList> readNamesFromFile(QString path);
    [[nodiscard]] static QCoro::Task<QStringList> readNames(QString path, Kind kind);

    // Blocking forms: call only off the event loop (worker thread or a plain command-line main).
    [[nodiscard]] static QStringList readNamesFromFileBlocking(const QString &path);
    [[nodiscard]] static QStringList readNamesBlocking(const QString &path, Kind kind);

    // The kind for a path's extension; nullopt when it is not a name-list file.
    [[nodiscard]] static std::optional<Kind> kindForPath(const QString &path);
};

} // namespace velmora
