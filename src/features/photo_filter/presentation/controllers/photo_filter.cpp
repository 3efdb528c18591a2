/*
 * Connects the UI to the photo filter and import use cases. Each action builds a partial change
 * for update, and emitState replaces the state and emits stateChanged only when it differs. The
 * void slots start the matching Async coroutine and drop its task, so results arrive later through
 * state changes or notFoundListExported. Filtering progress is throttled: reports wait in
 * m_pendingProgress and are published at most once per kProgressInterval by the single-shot timer
 * made from the injected TimerFactory.
 */
#include "features/photo_filter/presentation/controllers/photo_filter.h"

#include "i18n/i18n.h"

namespace velmora {

// The throttle timer is made once, and its fired signal drives onThrottleFired for the
// controller's whole life.
PhotoFilter::PhotoFilter(PhotoFilterUseCases useCases, TimerFactory timerFactory, QObject *parent)
    : QObject(parent), m_useCases(std::move(useCases)), m_throttle(timerFactory())
{
    connect(m_throttle.get(), &SingleShotTimer::fired, this, &PhotoFilter::onThrottleFired);
}

PhotoFilter::~PhotoFilter() = default;

// Equal states are dropped, so updates that change nothing emit no stateChanged.
void PhotoFilter::emitState(PhotoFilterState next)
{
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

// Any use-case failure moves the state to failure with the failure's own message.
void PhotoFilter::applyFailure(const Failure &failure)
{
    update({.status = PhotoFilterStatus::failure, .errorMessage = failure.message()});
}

void PhotoFilter::setSourceFolder(const QString &path)
{
    // copyWith takes its fields positionally, in the order these setters use: source, destination,
    // format, mode, image list. std::nullopt leaves a field as it is.
    update({.config = m_state.config().copyWith(path)});
}

void PhotoFilter::setDestinationFolder(const QString &path)
{
    update({.config = m_state.config().copyWith(std::nullopt, path)});
}

void PhotoFilter::setImageList(const QStringList &names)
{
    update({.config = m_state.config().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, names)});
}

void PhotoFilter::setSearchMode(SearchMode mode)
{
    update({.config = m_state.config().copyWith(std::nullopt, std::nullopt, std::nullopt, mode)});
}

void PhotoFilter::setFileFormat(FileFormat format)
{
    update({.config = m_state.config().copyWith(std::nullopt, std::nullopt, format)});
}

// Index form for the UI. Out-of-range values are ignored, which relies on SearchMode's values
// running from 0 to exactMatch.
void PhotoFilter::setSearchModeIndex(int mode)
{
    if (mode >= 0 && mode <= static_cast<int>(SearchMode::exactMatch))
        setSearchMode(static_cast<SearchMode>(mode));
}

// Indices outside 0..kFileFormatCount-1 are ignored rather than cast.
void PhotoFilter::setFileFormatIndex(int format)
{
    if (format >= 0 && format < kFileFormatCount)
        setFileFormat(static_cast<FileFormat>(format));
}

// A Left answer becomes a failure state; an empty optional means the picker was cancelled, and
// nothing changes.
QCoro::Task<> PhotoFilter::selectFolderInto(bool source)
{
    auto useCase = m_useCases.selectFolder();
    const Either<std::optional<QString>> answer = co_await useCase->call(NoParams{});
    if (answer.isLeft()) {
        applyFailure(answer.left());
        co_return;
    }
    if (!answer.right())
        co_return; // cancelled
    if (source)
        setSourceFolder(*answer.right());
    else
        setDestinationFolder(*answer.right());
}

QCoro::Task<> PhotoFilter::selectSourceFolderAsync()
{
    co_await selectFolderInto(true);
}

QCoro::Task<> PhotoFilter::selectDestinationFolderAsync()
{
    co_await selectFolderInto(false);
}

// The bool of a successful answer is not looked at; only a failure changes the state.
QCoro::Task<> PhotoFilter::openFolderAsync(QString path)
{
    auto useCase = m_useCases.openFolder();
    OpenFolderParams params{std::move(path)};
    const Either<bool> answer = co_await useCase->call(std::move(params));
    if (answer.isLeft())
        applyFailure(answer.left());
}

// Returns the proposed choice unchanged, so no question about duplicates is asked.
QCoro::Task<DuplicateFileConflict> PhotoFilter::onDuplicateFile(QString /*sourcePath*/, DuplicateFileConflict conflict)
{
    co_return conflict;
}

// The first report after a quiet period is published at once and starts the timer; later reports
// only overwrite m_pendingProgress until the timer fires.
void PhotoFilter::onProgress(const FilterProgress &report)
{
    // Reports can come millions of times per run; keep only the latest and publish at display rate.
    m_pendingProgress = report;
    if (!m_throttle->isActive()) {
        publishPendingProgress();
        m_throttle->start(kProgressInterval);
    }
}

// When nothing is pending, the timer is not restarted, so the next onProgress publishes
// immediately again.
void PhotoFilter::onThrottleFired()
{
    if (!m_pendingProgress)
        return;
    publishPendingProgress();
    m_throttle->start(kProgressInterval);
}

void PhotoFilter::publishPendingProgress()
{
    if (!m_pendingProgress)
        return;
    // The report is moved out and the slot cleared, so one report is never published twice.
    FilterProgress p = std::move(*m_pendingProgress);
    m_pendingProgress.reset();
    update({.progress = p.progress, .total = p.total, .currentTask = std::move(p.currentTask),
            .currentFile = std::move(p.currentFile)});
}

// Checks the source folder first, then the destination, then a non-empty name list; the first
// missing one gives its translated failure and the run does not start.
QCoro::Task<> PhotoFilter::filterImagesAsync()
{
    const FilterConfig &config = m_state.config();
    const char *invalid = !config.sourceFolder()        ? "photoFilter.validationErrorSourceFolder"
                          : !config.destinationFolder() ? "photoFilter.validationErrorDestinationFolder"
                          : config.imageList().isEmpty() ? "photoFilter.validationErrorImageList"
                                                          : nullptr;
    if (invalid) {
        update({.status = PhotoFilterStatus::failure, .errorMessage = translate(invalid)});
        co_return;
    }
    update({.status = PhotoFilterStatus::filtering, .progress = 0, .total = 0,
            .currentTask = translate("photoFilter.messages.init"), .currentFile = QString(), .clearMessages = true});

    // Drops any report left over from before, so it cannot be shown during the new run.
    m_pendingProgress.reset();
    auto useCase = m_useCases.filterImages();
    // The progress lambda captures this, so the controller must outlive the running task.
    FilterImagesParams params{m_state.config(), &PhotoFilter::onDuplicateFile,
                              [this](const FilterProgress &report) { onProgress(report); }};
    const Either<FilterResult> answer = co_await useCase->call(std::move(params));
    // The last report always reaches the screen before the outcome.
    m_throttle->stop();
    publishPendingProgress();

    if (answer.isLeft()) {
        update({.status = PhotoFilterStatus::failure, .errorMessage = answer.left().message(),
                .currentTask = QString(), .currentFile = QString()});
        co_return;
    }
    const FilterResult &result = answer.right();
    // A result that reports no success still reaches the state with its counts; its own error
    // message takes precedence over the generic translated one.
    if (result.success()) {
        update({.status = PhotoFilterStatus::success, .filterResult = result, .currentTask = QString(),
                .currentFile = QString()});
    } else {
        update({.status = PhotoFilterStatus::failure, .filterResult = result,
                .errorMessage = result.errorMessage().value_or(translate("photoFilter.messages.errorOccurred")),
                .currentTask = QString(), .currentFile = QString()});
    }
}

// Shared by the three file imports. The factory makes a fresh use case, and a non-empty list
// replaces the image list. The success message gets the count, for example count 12 for 12 names.
QCoro::Task<> PhotoFilter::importList(PhotoFilterUseCases::Factory<QStringList, NoParams> factory,
                                      const char *successKey)
{
    auto useCase = factory();
    const Either<QStringList> answer = co_await useCase->call(NoParams{});
    if (answer.isLeft()) {
        applyFailure(answer.left());
        co_return;
    }
    const QStringList &names = answer.right();
    if (names.isEmpty())
        co_return; // cancelled or nothing in the file
    setImageList(names);
    update({.status = PhotoFilterStatus::success,
            .successMessage = translate(successKey, {{QStringLiteral("count"), static_cast<int>(names.size())}})});
}

QCoro::Task<> PhotoFilter::importFromTxtAsync()
{
    co_await importList(m_useCases.importFromTxt, "photoFilter.messages.importSuccessTxt");
}

QCoro::Task<> PhotoFilter::importFromCsvAsync()
{
    co_await importList(m_useCases.importFromCsv, "photoFilter.messages.importSuccessCsv");
}

QCoro::Task<> PhotoFilter::importFromExcelAsync()
{
    co_await importList(m_useCases.importFromExcel, "photoFilter.messages.importSuccessExcel");
}

QCoro::Task<> PhotoFilter::importFromImagesAsync()
{
    update({.status = PhotoFilterStatus::importing, .progress = 0, .total = 0, .clearMessages = true});
    auto useCase = m_useCases.importFromImages();
    // Unlike filtering, OCR progress goes straight to update on every report, without the
    // throttle.
    ImportFromImagesParams params{[this](int done, int total) { update({.progress = done, .total = total}); }};
    const Either<OCRResult> answer = co_await useCase->call(std::move(params));
    if (answer.isLeft()) {
        applyFailure(answer.left());
        co_return;
    }
    const OCRResult &r = answer.right();
    // Images were picked but gave no names, so the message carries the image count; the next
    // branch catches any other result without names.
    if (r.isCompleteFailure()) {
        update({.status = PhotoFilterStatus::failure,
                .errorMessage = translate("photoFilter.messages.noTextFound", {{QStringLiteral("total"), r.totalImages()}}),
                .lastOcrResult = r});
        co_return;
    }
    if (!r.hasAnySuccess()) {
        update({.status = PhotoFilterStatus::failure,
                .errorMessage = translate("photoFilter.messages.noValidNames"), .lastOcrResult = r});
        co_return;
    }
    setImageList(r.names());
    // Full success reports count and total. A partial one reports successCount, failedCount and
    // the name count, for example 2 read, 1 failed, 5 names.
    const QString message = r.isCompleteSuccess()
        ? translate("photoFilter.messages.importSuccessOcr",
                    {{QStringLiteral("count"), static_cast<int>(r.names().size())}, {QStringLiteral("total"), r.totalImages()}})
        : translate("photoFilter.messages.importPartialOcr", {{QStringLiteral("success"), r.successCount()},
                                                              {QStringLiteral("failed"), r.failedCount()},
                                                              {QStringLiteral("count"), static_cast<int>(r.names().size())}});
    update({.status = PhotoFilterStatus::success, .successMessage = message, .lastOcrResult = r});
}

// Gives nullopt without touching the state when there is no result or nothing was missing. A
// missing destination sets only an error message, not the failure status.
QCoro::Task<std::optional<QString>> PhotoFilter::exportNotFoundListAsync()
{
    const auto &result = m_state.filterResult();
    if (!result || result->notFoundNames().isEmpty())
        co_return std::nullopt;
    const auto &destination = m_state.config().destinationFolder();
    if (!destination) {
        update({.errorMessage = translate("photoFilter.messages.selectDestFolderForTxt")});
        co_return std::nullopt;
    }
    auto useCase = m_useCases.exportNotFoundList();
    // Named, not a braced temporary inside co_await: GCC 12 would destroy that twice.
    ExportNotFoundListParams params{result->notFoundNames(), *destination};
    const Either<QString> answer = co_await useCase->call(std::move(params));
    if (answer.isLeft()) {
        applyFailure(answer.left());
        co_return std::nullopt;
    }
    co_return answer.right();
}

// Each discarded QCoro task still runs to completion, and its outcome shows only through state
// changes.
void PhotoFilter::selectSourceFolder() { (void)selectSourceFolderAsync(); }
void PhotoFilter::selectDestinationFolder() { (void)selectDestinationFolderAsync(); }
void PhotoFilter::openFolder(const QString &path) { (void)openFolderAsync(path); }
void PhotoFilter::filterImages() { (void)filterImagesAsync(); }
void PhotoFilter::importFromTxt() { (void)importFromTxtAsync(); }
void PhotoFilter::importFromCsv() { (void)importFromCsvAsync(); }
void PhotoFilter::importFromExcel() { (void)importFromExcelAsync(); }
void PhotoFilter::importFromImages() { (void)importFromImagesAsync(); }

void PhotoFilter::exportNotFoundList()
{
    // self is a parameter, not a capture, so the pointer lives in the coroutine frame after the
    // temporary lambda is gone. The signal fires only when a path came back.
    [](PhotoFilter *self) -> QCoro::Task<> {
        const std::optional<QString> path = co_await self->exportNotFoundListAsync();
        if (path)
            Q_EMIT self->notFoundListExported(*path);
    }(this);
}

// Flattens the last filter result into a QVariantMap. Absent optionals become empty strings, and
// having no result gives an empty map.
QVariantMap PhotoFilter::filterResultMap() const
{
    const auto &r = m_state.filterResult();
    if (!r)
        return {};
    return {{QStringLiteral("totalFound"), r->totalFound()},
            {QStringLiteral("totalCopied"), r->totalCopied()},
            {QStringLiteral("totalNotFound"), r->totalNotFound()},
            {QStringLiteral("foundFiles"), r->foundFiles()},
            {QStringLiteral("copiedFiles"), r->copiedFiles()},
            {QStringLiteral("notFoundNames"), r->notFoundNames()},
            {QStringLiteral("skippedFiles"), r->skippedFiles()},
            {QStringLiteral("errorFiles"), r->errorFiles()},
            {QStringLiteral("processingTimeFormatted"), r->processingTimeFormatted()},
            {QStringLiteral("success"), r->success()},
            {QStringLiteral("errorMessage"), r->errorMessage().value_or(QString())},
            {QStringLiteral("destinationFolder"), r->destinationFolder().value_or(QString())}};
}

// Each failed image becomes its own map in a list. A missing error detail becomes an empty string,
// and having no OCR result gives an empty map.
QVariantMap PhotoFilter::lastOcrResultMap() const
{
    const auto &r = m_state.lastOcrResult();
    if (!r)
        return {};
    QVariantList failed;
    for (const OCRFailedImage &f : r->failedImages()) {
        failed.append(QVariantMap{{QStringLiteral("imagePath"), f.imagePath()},
                                  {QStringLiteral("fileName"), f.fileName()},
                                  {QStringLiteral("reason"), f.reason()},
                                  {QStringLiteral("errorDetail"), f.errorDetail().value_or(QString())}});
    }
    return {{QStringLiteral("names"), r->names()},
            {QStringLiteral("totalImages"), r->totalImages()},
            {QStringLiteral("successCount"), r->successCount()},
            {QStringLiteral("failedCount"), r->failedCount()},
            {QStringLiteral("failedImages"), failed},
            {QStringLiteral("hasFailures"), r->hasFailures()},
            {QStringLiteral("isCompleteSuccess"), r->isCompleteSuccess()}};
}

} // namespace velmora
