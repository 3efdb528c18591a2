// Copying with the photo filter engine against `cp` of the same files: 80 files of 25 MB (2 GB)
// generated under /tmp, scaled down when the disk is short. The data is deleted afterwards.
#include "features/photo_filter/data/datasources/file_copier.h"
#include "features/photo_filter/data/datasources/file_local_datasource_impl.h"
#include "features/photo_filter/data/datasources/filter_local_datasource_impl.h"
#include "features/photo_filter/data/platform/preset_folder_picker.h"
#include "features/photo_filter/data/platform/process_command_runner.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

// Decimal units: 25,000,000 bytes, so 80 files make the 2 GB of the header and the GB figures
// below divide by 1e9.
constexpr qint64 kFileSize = 25LL * 1000 * 1000;
constexpr int kWantedFiles = 80;
constexpr int kDefaultRounds = 3;

void runSync()
{
    QProcess::execute(QStringLiteral("sync"), {});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric first argument parses as 0 and is raised to 1, so "abc" gives one round.
    const int kRounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : kDefaultRounds;
    QTemporaryDir dir(QStringLiteral("/tmp/velmora-bench-copy-XXXXXX"));
    // Source plus one copy at a time, with 1 GB to spare.
    const qint64 available = QStorageInfo(dir.path()).bytesAvailable();
    int count = kWantedFiles;
    // The product is computed as qint64 because kFileSize is. With 2.5 GB free: 80 files need 5
    // GB, 40 need 3 GB, 20 need 2 GB and fit, so 20 are used. The loop never goes below 4, even if
    // that still does not fit.
    while (count > 4 && 2 * count * kFileSize + 1'000'000'000LL > available)
        count /= 2;
    if (count != kWantedFiles)
        std::printf("only %.1f GB free: scaled down to %d files\n", available / 1e9, count);

    const QString src = dir.filePath("src");
    QDir().mkpath(src);
    // One 1 MiB buffer is reused for every write of every file.
    QByteArray block(1 << 20, '\0');
    QStringList sourceFiles;
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("DSC_%1.NEF").arg(i, 4, 10, QLatin1Char('0'));
        QFile f(src + "/" + name);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(f.fileName()));
        for (qint64 written = 0; written < kFileSize; written += block.size()) {
            // One byte per 4 KiB page is changed, depending on file index, offset and page, so the
            // files are not runs of identical zero blocks.
            for (int k = 0; k < block.size(); k += 4096)
                block[k] = char(i + written / 4096 + k);
            // The last write is cut short: 23 full blocks are 24,117,248 bytes, leaving 882,752 to
            // reach 25,000,000.
            f.write(block.constData(), std::min<qint64>(block.size(), kFileSize - written));
        }
        sourceFiles << f.fileName();
        names << name;
    }
    // Flushing the generated data first keeps its writeback out of the first timed method.
    runSync();

    auto files = std::make_shared<FileLocalDatasourceImpl>(std::make_shared<PresetFolderPicker>(),
                                                           std::make_shared<ProcessCommandRunner>());
    FilterLocalDatasourceImpl engine(files);

    // Each method copies into a fresh folder, which is removed and synced before the next, and
    // the order alternates between rounds: the machine's other disk traffic hits both alike.
    const QString dst = dir.filePath("dst");
    const auto runCp = [&] { QProcess::execute(QStringLiteral("cp"), QStringList(sourceFiles) << dst); };
    const auto runEngine = [&] {
        const FilterConfig config(src, dst, FileFormat::all, SearchMode::exactMatch, names);
        // waitFor runs the coroutine to completion; progress reports go to a handler that discards
        // them.
        const FilterResult r = QCoro::waitFor(engine.filterImages(config, {}, [](const FilterProgress &) {}));
        if (r.totalCopied() != count)
            std::printf("engine copied %d of %d files\n", r.totalCopied(), count);
    };
    // Copies each file with the byte copier alone, with no matching or folder scan, as a floor for
    // the engine's own cost.
    const auto runCopier = [&] {
        for (const QString &f : sourceFiles)
            FileCopier::copy(f, dst + "/" + QFileInfo(f).fileName(), {});
    };
    // CPU seconds (this process and waited-for children): what the copier itself spends, apart
    // from how long the shared disk makes it wait.
    const auto cpuSeconds = [] {
        double total = 0;
        for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
            rusage u{};
            ::getrusage(who, &u);
            // User plus system time from seconds and microseconds; children count only once waited
            // for, which QProcess::execute does for cp.
            total += u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
        }
        return total;
    };
    double lastCpu = 0;
    const auto timed = [&](const std::function<void()> &method) {
        QDir().mkpath(dst);
        QElapsedTimer t;
        const double cpuBefore = cpuSeconds();
        t.start();
        method();
        // Wall time stops before the folder removal and sync, which happen here so the next method
        // starts with an empty folder and no pending writes.
        const double s = t.nsecsElapsed() / 1e9;
        lastCpu = cpuSeconds() - cpuBefore;
        QDir(dst).removeRecursively();
        runSync();
        return s;
    };
    std::vector<double> cp, eng, raw, cpCpu, engCpu;
    for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            // Round 0 runs cp then the engine, round 1 the engine then cp, and so on.
            if ((round + k) % 2 == 0) {
                cp.push_back(timed(runCp));
                cpCpu.push_back(lastCpu);
            } else {
                eng.push_back(timed(runEngine));
                engCpu.push_back(lastCpu);
            }
        }
        // The byte copier always runs last in a round and is not part of the alternation.
        raw.push_back(timed(runCopier));
        std::printf("round %d: cp %.2f s (cpu %.2f), engine %.2f s (cpu %.2f), byte copier alone %.2f s\n", round + 1,
                    cp.back(), cpCpu.back(), eng.back(), engCpu.back(), raw.back());
    }
    // Both helpers take the vector by value, so median's sort leaves the collected timings as they
    // were.
    const auto best = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        // With an even count this is the upper middle: four values give index 2.
        return v[v.size() / 2];
    };
    const double gb = double(count) * kFileSize / 1e9;
    std::printf("copy of %d x 25 MB (%.2f GB), %d rounds\n", count, gb, kRounds);
    std::printf("  cp:     best %.2f s, median %.2f s\n", best(cp), median(cp));
    std::printf("  engine: best %.2f s, median %.2f s\n", best(eng), median(eng));
    // A ratio above 1 means the engine was slower than cp.
    std::printf("  ratio engine/cp: best %.2f, median %.2f  (target <= 1.3)\n", best(eng) / best(cp),
                median(eng) / median(cp));
    std::printf("  cpu time: cp median %.2f s, engine median %.2f s, ratio %.2f\n", median(cpCpu), median(engCpu),
                median(engCpu) / median(cpCpu));
    return 0; // QTemporaryDir removes the data
}
