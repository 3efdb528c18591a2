#pragma once
#include "features/photo_filter/domain/entities/file_format.h"
#include "features/photo_filter/domain/entities/search_mode.h"
#include "features/photo_filter/domain/repositories/file_repository.h"
#include "features/photo_filter/domain/repositories/photo_filter_repository.h"

#include <QTextStream>

#include <memory>
#include <optional>
#include <variant>

namespace velmora {

// What `velmora-agent filter ...` was asked to do.
struct FilterCliOptions
{
    bool help = false;
    QString source;
    QString destination;
    std::optional<QString> namesFile;
    QStringList names; // from --name, trimmed, empties dropped
    SearchMode mode = SearchMode::containsAnywhere;
    FileFormat format = FileFormat::all;
    bool exportNotFound = false;
};

// The photo filter as a terminal command: parses the arguments, reads the name list, runs the filter
// with a progress bar on stderr and prints the summary on stdout.
class FilterCli
{
public:
    enum ExitCode { Ok = 0, RunFailed = 1, BadArguments = 2, SomeCopiesFailed = 3 };

    FilterCli(std::shared_ptr<PhotoFilterRepository> filter, std::shared_ptr<FileRepository> files, QTextStream &out,
              QTextStream &err, bool errIsTty);

    // The options, or the message explaining what is wrong with the arguments.
    [[nodiscard]] static std::variant<FilterCliOptions, QString> parse(const QStringList &args);
    [[nodiscard]] static QString usage();

    QCoro::Task<int> run(QStringList args);

    // Runs the command on the real disk, with stdout/stderr; makes an event loop if there is none.
    static int runCommand(const QStringList &args);

private:
    QCoro::Task<int> runFilter(FilterCliOptions options);
    int argumentError(const QString &message);

    std::shared_ptr<PhotoFilterRepository> m_filter;
    std::shared_ptr<FileRepository> m_files;
    QTextStream &m_out;
    QTextStream &m_err;
    bool m_errIsTty;
};

} // namespace velmora
