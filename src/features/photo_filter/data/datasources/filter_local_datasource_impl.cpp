/*
 * Runs one filter pass from start to finish: it lists the source folder, keeps files of the
 * configured format, and matches the configured names on a worker. It then copies every hit to the
 * destination and cleans the destination up. Progress moves through fixed bands (0 scan, 5 format,
 * 10–20 search, 20–90 copy, 95 clean-up, 100 done). filterImages wraps run so that any exception
 * becomes a failed result carrying the elapsed time.
 */
#include "features/photo_filter/data/datasources/filter_local_datasource_impl.h"

#include "features/photo_filter/data/datasources/worker_call.h"
#include "features/photo_filter/domain/entities/file_formats.h"
#include "features/photo_filter/domain/services/file_name_parts.h"
#include "features/photo_filter/domain/services/name_matcher.h"

#include <QCoro/QCoroTimer>

#include <QDir>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Search reports between two visits of the event loop, so a very long search stays responsive.
constexpr int kReportsPerSlice = 65536;

FilterResult::Duration elapsed(const QElapsedTimer &stopwatch)
{
    // duration_cast truncates toward zero when Duration is coarser than nanoseconds.
    return std::chrono::duration_cast<FilterResult::Duration>(std::chrono::nanoseconds(stopwatch.nsecsElapsed()));
}

int nearest(double x)
{
    // Halves round away from zero, for example 2.5 becomes 3.
    return static_cast<int>(std::lround(x));
}

struct SearchPlan
{
    QStringList baseNames;
    QStringList checkTasks; // "Đang kiểm tra file: " + base name, built once per candidate
    // One entry per configured name, in name order, each holding the indices into the candidate
    // list that matched that name.
    std::vector<std::vector<int>> matches;
};

} // namespace

FilterLocalDatasourceImpl::FilterLocalDatasourceImpl(std::shared_ptr<FileLocalDatasource> files,
                                                     std::shared_ptr<MetadataLocalDatasource> metadata)
    : m_files(std::move(files)), m_metadata(std::move(metadata))
{
}

QCoro::Task<FilterResult> FilterLocalDatasourceImpl::filterImages(FilterConfig config,
                                                                  DuplicateFileHandler onDuplicateFile,
                                                                  FilterProgressHandler onProgress)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    // An invalid configuration fails at once, before the disk is touched, so run can dereference
    // the source and destination folders without checks.
    if (!config.isValid())
        co_return FilterResult::failed(QStringLiteral("Cấu hình không hợp lệ"), elapsed(stopwatch));
    std::exception_ptr error;
    try {
        auto running = run(std::move(config), std::move(onDuplicateFile), std::move(onProgress), stopwatch);
        FilterResult result = co_await std::move(running);
        co_return result;
    } catch (...) {
        error = std::current_exception();
    }
    co_return FilterResult::failed(QStringLiteral("Lỗi trong quá trình lọc: ") + exceptionText(error),
                                   elapsed(stopwatch));
}

QCoro::Task<FilterResult> FilterLocalDatasourceImpl::run(FilterConfig config, DuplicateFileHandler onDuplicateFile,
                                                         FilterProgressHandler onProgress, QElapsedTimer stopwatch)
{
    const auto report = [&onProgress](int progress, const QString &task, const QString &file) {
        if (onProgress)
            onProgress(FilterProgress{progress, 100, task, file});
    };
    QStringList foundFiles;
    QStringList copiedFiles;
    QStringList notFoundNames;
    QStringList errorFiles;

    report(0, QStringLiteral("Đang quét thư mục nguồn..."), {});
    const QStringList files = co_await m_files->getImageFilesFromFolder(*config.sourceFolder());

    report(5, QStringLiteral("Đang lọc theo định dạng file..."), {});
    QStringList candidates;
    for (const QString &path : files) {
        // The extension is taken from the base name, so dots in parent folder names cannot affect
        // the format test.
        const QString ext = FileNameParts::extension(FileNameParts::baseName(path)).toLower();
        if (FileFormats::accepts(config.fileFormat(), ext))
            candidates.append(path);
    }

    report(10, QStringLiteral("Bắt đầu tìm kiếm file..."), {});
    const QStringList names = config.imageList();
    const SearchMode mode = config.searchMode();
    // Everything is captured by value because the job runs on another thread while this frame is
    // suspended.
    const auto planJob = [candidates, names, mode] {
        SearchPlan p;
        p.baseNames.reserve(candidates.size());
        p.checkTasks.reserve(candidates.size());
        for (const QString &path : candidates) {
            p.baseNames.append(FileNameParts::baseName(path));
            p.checkTasks.append(QStringLiteral("Đang kiểm tra file: ") + p.baseNames.constLast());
        }
        p.matches = NameMatcher(names, mode).match(p.baseNames);
        return p;
    };
    const SearchPlan plan = co_await runOnWorker(planJob);

    // Every (name, candidate) test is reported, in order, on this thread.
    const auto n = names.size();
    int sinceYield = 0;
    for (qsizetype k = 1; k <= n; ++k) {
        const QString &name = names[k - 1];
        // For example, with n = 4 the first name gives 10 + nearest(2.5) = 13 and the last gives
        // 20. With no names the loop never runs, so the division never happens.
        const int p = 10 + nearest(10.0 * static_cast<double>(k) / static_cast<double>(n));
        report(p, QStringLiteral("Đang tìm kiếm \"") + name + QStringLiteral("\"..."), {});
        if (onProgress) {
            FilterProgress check{p, 100, {}, {}};
            // The task strings are built in the plan, so each of the names × candidates reports
            // only assigns two prebuilt strings.
            for (qsizetype c = 0; c < plan.baseNames.size(); ++c) {
                check.currentTask = plan.checkTasks[c];
                check.currentFile = plan.baseNames[c];
                onProgress(check);
                // The counter carries across names. After every 65536 reports a zero-length sleep
                // lets the event loop run before the loop continues.
                if (++sinceYield >= kReportsPerSlice) {
                    sinceYield = 0;
                    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                }
            }
        }
        const std::vector<int> &hits = plan.matches[static_cast<size_t>(k - 1)];
        for (int index : hits)
            foundFiles.append(candidates[index]);
        // A name counts as not found only when it matched no candidate at all.
        if (hits.empty())
            notFoundNames.append(name);
    }

    QStringList copiedDestinations;
    if (!foundFiles.isEmpty()) {
        const auto m = foundFiles.size();
        report(20, QStringLiteral("Bắt đầu copy ") + QString::number(m) + QStringLiteral(" file..."), {});
        const QDir destination(*config.destinationFolder());
        for (qsizetype i = 0; i < m; ++i) {
            const QString source = foundFiles[i];
            const QString base = FileNameParts::baseName(source);
            const QString target = destination.filePath(base);
            try {
                // fileExists never raises. An exception from the duplicate handler or from
                // copyFile lands in the catch below and marks only that file as an error, so the
                // loop continues with the next file.
                if (co_await m_files->fileExists(target)) {
                    const DuplicateFileConflict conflict{base, source, target, DuplicateAction::overwrite, false};
                    // The answer is not consulted: the filter always overwrites.
                    if (onDuplicateFile)
                        co_await onDuplicateFile(source, conflict);
                }
                const auto onBytes = [onProgress, base, i, m](qint64 copied, qint64 size) {
                    if (!onProgress || size <= 0)
                        return;
                    const double fraction = static_cast<double>(copied) / static_cast<double>(size);
                    // Each file gets an equal share of the 20–90 band. For example, m = 2, i = 1
                    // and half copied give 20 + nearest(1.5 × 35 = 52.5) = 73.
                    const int p = std::clamp(20 + nearest((static_cast<double>(i) + fraction) * 70.0 / static_cast<double>(m)), 20, 90);
                    onProgress(FilterProgress{p, 100,
                                              QStringLiteral("Đang copy ") + base + QStringLiteral(" (")
                                                  + QString::number(fraction * 100.0, 'f', 1) + QStringLiteral("%)"),
                                              base});
                };
                co_await m_files->copyFile(source, target, true, onBytes);
                copiedFiles.append(source);
                // The sources go into the result, while the destination paths are what the
                // clean-up step clears.
                copiedDestinations.append(target);
            } catch (...) {
                errorFiles.append(source);
            }
        }
    }

    // Clean-up runs only when at least one copy succeeded. Its errors are swallowed, so the result
    // still reports the copies.
    if (!copiedFiles.isEmpty()) {
        report(95, QStringLiteral("Đang tối ưu thư mục đích..."), {});
        try {
            co_await m_files->optimizeDirectoryForFastDeletion(*config.destinationFolder(), copiedDestinations);
        } catch (...) {
        }
    }

    report(100, QStringLiteral("Hoàn tất quá trình lọc..."), {});
    co_return FilterResult::completed(foundFiles, copiedFiles, notFoundNames, {}, errorFiles, elapsed(stopwatch),
                                      config.destinationFolder());
}

} // namespace velmora
