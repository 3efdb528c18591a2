/*
 * Runs the photo filter as a terminal command. parse turns the argument list into options or an
 * error message, and run checks the paths on disk. runFilter then reads the name list, runs
 * FilterImagesUseCase with a TerminalProgress bar on stderr, prints the summary on stdout and, if
 * asked, exports the not-found names. Every outcome maps to one ExitCode value. runCommand builds
 * the real datasources and repositories, makes a QCoreApplication when none exists, and blocks on
 * run; the out and err streams are held by reference and must outlive the FilterCli.
 */
#include "features/photo_filter/presentation/cli/filter_cli.h"

#include "core/error/exceptions.h"
#include "features/photo_filter/data/datasources/file_local_datasource_impl.h"
#include "features/photo_filter/data/datasources/worker_call.h"
#include "features/photo_filter/data/datasources/filter_local_datasource_impl.h"
#include "features/photo_filter/data/platform/preset_folder_picker.h"
#include "features/photo_filter/data/platform/process_command_runner.h"
#include "features/photo_filter/data/repositories/file_repository_impl.h"
#include "features/photo_filter/data/repositories/photo_filter_repository_impl.h"
#include "features/photo_filter/domain/usecases/export_not_found_list_usecase.h"
#include "features/photo_filter/domain/usecases/filter_images_usecase.h"
#include "features/photo_filter/import/data/readers/name_list_reader.h"
#include "features/photo_filter/presentation/cli/terminal_progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace velmora {

namespace {

// Counts U+FEFF, the Unicode byte-order mark, as trimmable alongside whitespace; QChar::isSpace
// alone does not match it.
bool isTrimmed(QChar c)
{
    return c.isSpace() || c.unicode() == 0xFEFF;
}

QString trimName(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isTrimmed(s[begin]))
        ++begin;
    while (end > begin && isTrimmed(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

// The short command-line words are matched first; anything else falls back to searchModeFromName,
// and its nullopt makes parse reject the mode.
std::optional<SearchMode> modeFromArgument(const QString &value)
{
    if (value == QLatin1String("contains"))
        return SearchMode::containsAnywhere;
    if (value == QLatin1String("starts"))
        return SearchMode::startsWith;
    if (value == QLatin1String("ends"))
        return SearchMode::endsWith;
    if (value == QLatin1String("exact"))
        return SearchMode::exactMatch;
    return searchModeFromName(value);
}

// Lowercases first, so "JPG" and "jpg" both work; "3fr" is mapped by hand to FileFormat::threefr
// before the lookup by name.
std::optional<FileFormat> formatFromArgument(const QString &value)
{
    const QString lower = value.toLower();
    if (lower == QLatin1String("3fr"))
        return FileFormat::threefr;
    return fileFormatFromName(lower);
}

// Asks the terminal behind stderr for its column count, because the progress bar is drawn there; a
// failed ioctl or zero columns gives 80.
int terminalWidth()
{
    winsize ws{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
        return ws.ws_col;
    return 80;
}

} // namespace

FilterCli::FilterCli(std::shared_ptr<PhotoFilterRepository> filter, std::shared_ptr<FileRepository> files,
                     QTextStream &out, QTextStream &err, bool errIsTty)
    : m_filter(std::move(filter)), m_files(std::move(files)), m_out(out), m_err(err), m_errIsTty(errIsTty)
{
}

QString FilterCli::usage()
{
    return QStringLiteral(
        "Usage: velmora-agent filter --source DIR --dest DIR (--names FILE | --name NAME...)\n"
        "                            [--mode contains|starts|ends|exact] [--format FORMAT]\n"
        "                            [--export-not-found]\n"
        "\n"
        "Copies the photos of DIR (top level only) whose names match the list into the destination.\n"
        "\n"
        "  --source DIR          folder holding the photos\n"
        "  --dest DIR            folder that receives the copies (created when missing)\n"
        "  --names FILE          name list: .txt (one per line), .csv (first column) or .xlsx/.xls (column A)\n"
        "  --name NAME...        names given directly; repeat the option or list several after it\n"
        "  --mode MODE           contains (default), starts, ends or exact; case is ignored, and a name\n"
        "                        matches with or without the file's extension\n"
        "  --format FORMAT       all (default), jpg, jpeg, tiff, png, cr2, cr3, crw, nef, nrw, arw, srf,\n"
        "                        sr2, raf, orf, rw2, raw, pef, dng, rwl, srw, 3fr, mef, iiq, x3f\n"
        "  --export-not-found    write the names that matched nothing to not_found_<time>.txt in --dest\n"
        "  -h, --help            show this help\n"
        "\n"
        "Exit status: 0 done, 1 the run failed, 2 bad arguments, 3 done but some copies failed.\n");
}

// Walks the arguments once, left to right. A later --source, --dest, --names, --mode or --format
// replaces an earlier one, while --name adds to the list. Help returns at once and skips the
// required-option checks, and the first error found is returned as the message.
std::variant<FilterCliOptions, QString> FilterCli::parse(const QStringList &args)
{
    FilterCliOptions o;
    bool haveNameOption = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args[i];
        std::optional<QString> inlineValue;
        // A --opt=value argument is split at its first '=', so --name=a=b gives the value "a=b",
        // and the option is then matched by the part before it.
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            inlineValue = arg.mid(eq + 1);
            arg = arg.left(eq);
        }
        // Fills *out from the inline value or from the next argument, consuming that argument by
        // advancing i. It returns a message only when the option comes last with no value. The
        // next argument is taken even if it starts with "--".
        const auto value = [&](QString *out) -> std::optional<QString> {
            if (inlineValue) {
                *out = *inlineValue;
                return std::nullopt;
            }
            if (i + 1 >= args.size())
                return QStringLiteral("%1 needs a value").arg(arg);
            *out = args[++i];
            return std::nullopt;
        };
        QString v;
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            o.help = true;
            return o;
        } else if (arg == QLatin1String("--source")) {
            if (auto e = value(&o.source))
                return *e;
        } else if (arg == QLatin1String("--dest")) {
            if (auto e = value(&o.destination))
                return *e;
        } else if (arg == QLatin1String("--names")) {
            if (auto e = value(&v))
                return *e;
            o.namesFile = v;
        } else if (arg == QLatin1String("--name")) {
            // Set even when every given name trims to empty, so the checks after the loop can tell
            // "given but empty" apart from "not given".
            haveNameOption = true;
            QStringList given;
            if (inlineValue) {
                given << *inlineValue;
            } else {
                // Without '=', --name takes every following argument up to the next one starting
                // with "--"; for example "--name a b --mode exact" gives a and b.
                while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                    given << args[++i];
                if (given.isEmpty())
                    return QStringLiteral("--name needs at least one name");
            }
            // Only --name values are trimmed and filtered here; the contents of a --names file are
            // read later, in runFilter.
            for (const QString &name : given) {
                const QString trimmed = trimName(name);
                if (!trimmed.isEmpty())
                    o.names << trimmed;
            }
        } else if (arg == QLatin1String("--mode")) {
            if (auto e = value(&v))
                return *e;
            const auto mode = modeFromArgument(v);
            if (!mode)
                return QStringLiteral("unknown --mode '%1' (contains, starts, ends, exact)").arg(v);
            o.mode = *mode;
        } else if (arg == QLatin1String("--format")) {
            if (auto e = value(&v))
                return *e;
            const auto format = formatFromArgument(v);
            if (!format)
                return QStringLiteral("unknown --format '%1'").arg(v);
            o.format = *format;
        } else if (arg == QLatin1String("--export-not-found")) {
            // Only the --opt=value form can carry a value here; a bare word after the option is
            // seen as the next argument and rejected as unknown.
            if (inlineValue)
                return QStringLiteral("--export-not-found takes no value");
            o.exportNotFound = true;
        } else {
            // Reports the argument as typed, including any =value part.
            return QStringLiteral("unknown argument '%1'").arg(args[i]);
        }
    }
    if (o.source.isEmpty())
        return QStringLiteral("--source is required");
    if (o.destination.isEmpty())
        return QStringLiteral("--dest is required");
    // The two name sources exclude each other. haveNameOption is checked rather than
    // names.isEmpty(), because empty names were already dropped.
    if (o.namesFile && haveNameOption)
        return QStringLiteral("use either --names or --name, not both");
    if (!o.namesFile && !haveNameOption)
        return QStringLiteral("give the names to look for with --names FILE or --name NAME...");
    if (haveNameOption && o.names.isEmpty())
        return QStringLiteral("--name was given only empty names");
    return o;
}

// Writes the message and a help hint to stderr and gives BadArguments (2) for run to return.
int FilterCli::argumentError(const QString &message)
{
    m_err << "velmora-agent filter: " << message << '\n'
          << "Try 'velmora-agent filter --help'.\n";
    m_err.flush();
    return BadArguments;
}

QCoro::Task<int> FilterCli::run(QStringList args)
{
    auto parsed = parse(args);
    if (const QString *error = std::get_if<QString>(&parsed))
        co_return argumentError(*error);
    FilterCliOptions options = std::get<FilterCliOptions>(std::move(parsed));
    if (options.help) {
        m_out << usage();
        m_out.flush();
        co_return Ok;
    }
    // The source must already be a folder. The destination may not exist yet, but if something
    // exists at that path it must be a folder.
    if (!QFileInfo(options.source).isDir())
        co_return argumentError(QStringLiteral("source folder does not exist: %1").arg(options.source));
    if (QFileInfo::exists(options.destination) && !QFileInfo(options.destination).isDir())
        co_return argumentError(QStringLiteral("destination is not a folder: %1").arg(options.destination));
    // Rejects a names path for which NameListReader::kindForPath gives no kind, before any reading
    // or filtering starts.
    if (options.namesFile && !NameListReader::kindForPath(*options.namesFile))
        co_return argumentError(QStringLiteral("name list must be a .txt, .csv, .xlsx or .xls file: %1").arg(*options.namesFile));
    auto filtering = runFilter(std::move(options));
    const int code = co_await std::move(filtering);
    co_return code;
}

// Starts from the --name list, which is replaced by the file's contents when --names was given.
QCoro::Task<int> FilterCli::runFilter(FilterCliOptions options)
{
    QStringList names = options.names;
    if (options.namesFile) {
        QString readError;
        // Any exception from reading becomes readError through currentErrorText(). A read failure
        // and an empty list both end with RunFailed (1) before the filter starts.
        try {
            auto reading = NameListReader::readNamesFromFile(*options.namesFile);
            names = co_await std::move(reading);
        } catch (...) {
            readError = currentErrorText();
        }
        if (!readError.isEmpty()) {
            m_err << "velmora-agent filter: cannot read " << *options.namesFile << ": " << readError << '\n';
            m_err.flush();
            co_return RunFailed;
        }
        if (names.isEmpty()) {
            m_err << "velmora-agent filter: no names in " << *options.namesFile << '\n';
            m_err.flush();
            co_return RunFailed;
        }
    }

    // Relative paths are resolved against the current directory before they go into FilterConfig.
    const QString source = QFileInfo(options.source).absoluteFilePath();
    const QString destination = QFileInfo(options.destination).absoluteFilePath();
    const FilterConfig config(source, destination, options.format, options.mode, names);

    // The terminal width is queried only on a TTY; otherwise 80 is passed, and TerminalProgress
    // raises any width below 40 to 40.
    TerminalProgress progress(m_err, m_errIsTty, m_errIsTty ? terminalWidth() : 80);
    // Returns the proposed conflict choice unchanged, so the command never prompts about
    // duplicates.
    const auto overwrite = [](QString, DuplicateFileConflict conflict) -> QCoro::Task<DuplicateFileConflict> {
        co_return conflict;
    };
    // The progress lambda captures progress by reference; this holds because the co_await below
    // completes before progress leaves scope.
    FilterImagesParams params{config, overwrite, [&progress](const FilterProgress &p) { progress.report(p); }};
    FilterImagesUseCase filter(m_filter);
    const Either<FilterResult> answer = co_await filter.call(std::move(params));
    // Ends the bar line before any summary or error text, so that output starts on a fresh line.
    progress.finish();

    // A Left failure and a result whose success() is false both give RunFailed; a result without
    // its own message uses the fallback text.
    if (answer.isLeft()) {
        m_err << "velmora-agent filter: " << answer.left().message() << '\n';
        m_err.flush();
        co_return RunFailed;
    }
    const FilterResult &result = answer.right();
    if (!result.success()) {
        m_err << "velmora-agent filter: " << result.errorMessage().value_or(QStringLiteral("the run failed")) << '\n';
        m_err.flush();
        co_return RunFailed;
    }

    m_out << "Found:     " << result.totalFound() << '\n'
          << "Copied:    " << result.totalCopied() << '\n'
          << "Not found: " << result.totalNotFound() << '\n'
          << "Errors:    " << result.errorFiles().size() << '\n'
          << "Time:      " << result.processingTimeFormatted() << '\n';
    // Each failed copy is listed on stderr, after the counts on stdout.
    for (const QString &failed : result.errorFiles())
        m_err << "copy failed: " << failed << '\n';

    // Copy errors alone give SomeCopiesFailed (3); a failed not-found export below replaces that
    // with RunFailed (1).
    int exit = result.errorFiles().isEmpty() ? Ok : SomeCopiesFailed;
    if (options.exportNotFound && !result.notFoundNames().isEmpty()) {
        // mkpath makes sure the destination exists before the export writes into it, and does
        // nothing if the folder is already there.
        QDir().mkpath(destination);
        ExportNotFoundListUseCase exporter(m_files);
        ExportNotFoundListParams exportParams{result.notFoundNames(), destination};
        const Either<QString> written = co_await exporter.call(std::move(exportParams));
        if (written.isLeft()) {
            m_err << "velmora-agent filter: " << written.left().message() << '\n';
            exit = RunFailed;
        } else {
            m_out << "Not-found list: " << written.right() << '\n';
        }
    }
    m_out.flush();
    m_err.flush();
    co_return exit;
}

// Creates a QCoreApplication only when none exists. Its argc and argv are static because
// QCoreApplication keeps references to them for its whole life, and ownApp destroys the
// application on return.
int FilterCli::runCommand(const QStringList &args)
{
    std::unique_ptr<QCoreApplication> ownApp;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "velmora-agent";
        static char *argv[] = {name, nullptr};
        ownApp = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The same files datasource backs both the filter engine and the file repository, so both use
    // one folder picker and one command runner.
    auto files = std::make_shared<FileLocalDatasourceImpl>(std::make_shared<PresetFolderPicker>(),
                                                           std::make_shared<ProcessCommandRunner>());
    auto engine = std::make_shared<FilterLocalDatasourceImpl>(files, std::make_shared<MetadataLocalDatasourceImpl>());
    QTextStream out(stdout);
    QTextStream err(stderr);
    FilterCli cli(std::make_shared<PhotoFilterRepositoryImpl>(engine), std::make_shared<FileRepositoryImpl>(files), out,
                  err, ::isatty(STDERR_FILENO) == 1);
    // Stays RunFailed if run throws, since the catch leaves the code untouched.
    int exit = RunFailed;
    // The lambda receives its data as parameters, not captures, because parameters are copied into
    // the coroutine frame while the temporary lambda object is gone before the coroutine resumes.
    // waitFor runs an event loop until the task ends.
    QCoro::waitFor([](FilterCli *c, QStringList a, int *code) -> QCoro::Task<> {
        try {
            *code = co_await c->run(std::move(a));
        } catch (...) {
            // run() reports its own errors; this only guards the wait.
        }
    }(&cli, args, &exit));
    return exit;
}

} // namespace velmora
