// Match phase of the photo filter (5,000 names x 20,000 file names, contains mode) against
// `grep -F -i -f names files` on the same lists, plus an informational full engine run that
// includes the per-test progress reports.
#include "features/photo_filter/data/datasources/file_local_datasource_impl.h"
#include "features/photo_filter/data/datasources/filter_local_datasource_impl.h"
#include "features/photo_filter/data/platform/preset_folder_picker.h"
#include "features/photo_filter/data/platform/process_command_runner.h"
#include "features/photo_filter/domain/services/name_matcher.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace velmora;

namespace {

constexpr int kNames = 5000;
constexpr int kFiles = 20000;
constexpr int kRounds = 5;

// Camera-like file names; names are mostly real stems, some absent, in random order.
void makeLists(QStringList &names, QStringList &files)
{
    // A fixed seed makes every run build the same lists, so both matchers always get identical
    // input.
    QRandomGenerator rng(7);
    const char *prefixes[] = {"IMG_", "DSC", "_MG_", "DSCF"};
    const char *exts[] = {".JPG", ".CR3", ".NEF", ".jpg", ".ARW"};
    for (int i = 0; i < kFiles; ++i)
        files << QStringLiteral("%1%2%3").arg(QLatin1String(prefixes[i % 4])).arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(exts[i % 5]));
    for (int i = 0; i < kNames; ++i) {
        // n lies in 0..39,999, so a name with n of 20,000 or more has no file. The lowercased
        // prefix n%4 equals the file's prefix, so n = 7 gives "dscf00007", which only a
        // case-insensitive match finds in "DSCF00007.NEF".
        const int n = int(rng.bounded(kFiles * 2));
        names << QStringLiteral("%1%2").arg(QString::fromLatin1(prefixes[n % 4]).toLower()).arg(n, 5, 10, QLatin1Char('0'));
    }
}

void writeLines(const QString &path, const QStringList &lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    // A final newline makes the last name a complete line for grep -f.
    f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList names;
    QStringList files;
    makeLists(names, files);
    writeLines(dir.filePath("names.txt"), names);
    writeLines(dir.filePath("files.txt"), files);

    // -1 means no round has been measured yet; the first round's time is taken as it is.
    qint64 bestOurs = -1;
    qint64 pairs = 0;
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer t;
        t.start();
        // The matcher is built inside the timed region, so its setup is counted too.
        const auto result = NameMatcher(names, SearchMode::containsAnywhere).match(files);
        const qint64 ns = t.nsecsElapsed();
        pairs = 0;
        // Counts hits summed over the result; grep counts output lines, so the two counts need not
        // be equal.
        for (const auto &hits : result)
            pairs += qint64(hits.size());
        bestOurs = bestOurs < 0 ? ns : std::min(bestOurs, ns);
    }

    qint64 bestGrep = -1;
    int grepLines = 0;
    for (int r = 0; r < kRounds; ++r) {
        QProcess grep;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The C locale makes grep compare bytes; the lists are ASCII, so -i still folds case.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        grep.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        grep.start(QStringLiteral("grep"), {"-F", "-i", "-f", dir.filePath("names.txt"), dir.filePath("files.txt")});
        grep.waitForFinished(-1);
        // The grep time includes process start-up and reading both files.
        const qint64 ns = t.nsecsElapsed();
        grepLines = int(grep.readAllStandardOutput().count('\n'));
        bestGrep = bestGrep < 0 ? ns : std::min(bestGrep, ns);
    }

    std::printf("match phase, %d names x %d files, contains mode (best of %d)\n", kNames, kFiles, kRounds);
    std::printf("  NameMatcher: %8.2f ms  (%lld name/file matches)\n", bestOurs / 1e6, static_cast<long long>(pairs));
    std::printf("  grep -F -i:  %8.2f ms  (%d matching lines)\n", bestGrep / 1e6, grepLines);
    // Both sides use their best round.
    std::printf("  ratio ours/grep: %.2f  (target <= 3)\n", double(bestOurs) / double(bestGrep));

    // Informational: a whole run over 20,000 empty files, with every one of the 10^8 progress
    // reports delivered to a sink that keeps only the latest (as the controller does).
    QDir(dir.path()).mkpath(QStringLiteral("src"));
    // Opening for writing creates each file empty; the temporary QFile closes it at once.
    for (const QString &f : files)
        QFile(dir.filePath("src/" + f)).open(QIODevice::WriteOnly);
    auto fileSource = std::make_shared<FileLocalDatasourceImpl>(std::make_shared<PresetFolderPicker>(),
                                                                std::make_shared<ProcessCommandRunner>());
    FilterLocalDatasourceImpl engine(fileSource);
    const FilterConfig config(dir.filePath("src"), dir.filePath("dst"), FileFormat::all, SearchMode::containsAnywhere, names);
    FilterProgress latest;
    qint64 reports = 0;
    const FilterProgressHandler sink = [&](const FilterProgress &p) {
        latest = p;
        ++reports;
    };
    QElapsedTimer t;
    t.start();
    // The whole run, progress delivery included, is timed with one wall-clock reading.
    const FilterResult r = QCoro::waitFor(engine.filterImages(config, {}, sink));
    std::printf("full engine run (informational): %.2f s, %lld progress reports, found %d, copied %d, not found %d\n",
                t.nsecsElapsed() / 1e9, static_cast<long long>(reports), r.totalFound(), r.totalCopied(),
                r.totalNotFound());
    return 0;
}
