/*
 * Tests for the PhotoFilter controller, driven by fake use cases whose replies each test writes as
 * a coroutine. make() builds a controller from m_useCases and a timer factory that creates a
 * ManualSingleShotTimer and keeps a pointer to it in m_timer, so a test can fire the progress
 * display tick by hand. Each case installs the factories it needs, runs a controller *Async method
 * through awaitTask, and then checks state() or counts stateChanged emissions. init() resets both
 * members before every test, so one test's factories and timer do not carry into the next.
 */
#include "await_task.h"

#include "features/photo_filter/presentation/controllers/photo_filter.h"
#include "i18n/i18n.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora;

namespace {

// A use case whose answer the test decides.
template<typename T, typename P>
class FakeUseCase : public UseCase<T, P>
{
public:
    using Handler = std::function<QCoro::Task<Either<T>>(P)>;
    // Handler holds the test's lambda; each call forwards the params to it and returns its task
    // unchanged.
    explicit FakeUseCase(Handler h) : m_handler(std::move(h)) {}
    QCoro::Task<Either<T>> call(P params) override { return m_handler(std::move(params)); }

private:
    Handler m_handler;
};

template<typename T, typename P>
PhotoFilterUseCases::Factory<T, P> answering(typename FakeUseCase<T, P>::Handler handler)
{
    // Each factory call builds a new FakeUseCase holding its own copy of the handler, so
    // references captured by the handler still point at the test's locals.
    return [handler] { return std::make_unique<FakeUseCase<T, P>>(handler); };
}

template<typename T, typename P>
PhotoFilterUseCases::Factory<T, P> constant(Either<T> value)
{
    return answering<T, P>([value](P) -> QCoro::Task<Either<T>> { co_return value; });
}

FilterResult resultWithNotFound(QStringList notFound)
{
    // A completed result with only the not-found list filled in and a one-second duration, for the
    // export test.
    return FilterResult::completed({}, {}, std::move(notFound), {}, {}, std::chrono::seconds(1), QStringLiteral("/dst"));
}

} // namespace

class TestPhotoFilterController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void validationStopsTheRun_data();
    void validationStopsTheRun();
    void repeatedValidationFailurePublishesNothing();
    void progressIsCoalescedAndLastReportPublished();
    void runOutcomes_data();
    void runOutcomes();
    void listImport();
    void imageImport_data();
    void imageImport();
    void exportNotFoundList();
    void selectFolder();

private:
    PhotoFilterUseCases m_useCases;
    // Non-owning: the controller owns the timer, and this pointer is set only once the controller
    // calls the factory.
    ManualSingleShotTimer *m_timer = nullptr;
    std::unique_ptr<PhotoFilter> make();
};

void TestPhotoFilterController::init()
{
    // Qt Test calls init() before each test function, so every test starts from
    // default-constructed factories.
    m_useCases = PhotoFilterUseCases{};
    m_timer = nullptr;
}

std::unique_ptr<PhotoFilter> TestPhotoFilterController::make()
{
    // The lambda runs when the controller asks for a timer, so m_timer stays null until then and
    // afterwards points at the newest timer.
    return std::make_unique<PhotoFilter>(m_useCases, [this] {
        auto t = std::make_unique<ManualSingleShotTimer>();
        m_timer = t.get();
        return t;
    });
}

void TestPhotoFilterController::validationStopsTheRun_data()
{
    QTest::addColumn<bool>("source");
    QTest::addColumn<bool>("dest");
    QTest::addColumn<bool>("names");
    QTest::addColumn<QString>("key");
    // Checks run in the order source, destination, names: with nothing set, the source error wins.
    QTest::newRow("nothing") << false << false << false << "photoFilter.validationErrorSourceFolder";
    QTest::newRow("no source") << false << true << true << "photoFilter.validationErrorSourceFolder";
    QTest::newRow("no destination") << true << false << true << "photoFilter.validationErrorDestinationFolder";
    QTest::newRow("no names") << true << true << false << "photoFilter.validationErrorImageList";
}

void TestPhotoFilterController::validationStopsTheRun()
{
    QFETCH(bool, source);
    QFETCH(bool, dest);
    QFETCH(bool, names);
    QFETCH(QString, key);
    bool called = false;
    // The factory records that it ran and returns a null use case; called stays false only if
    // validation stops the run before the factory is asked.
    m_useCases.filterImages = [&called] {
        called = true;
        return std::unique_ptr<UseCase<FilterResult, FilterImagesParams>>();
    };
    auto c = make();
    if (source)
        c->setSourceFolder(QStringLiteral("/src"));
    if (dest)
        c->setDestinationFolder(QStringLiteral("/dst"));
    if (names)
        c->setImageList({QStringLiteral("a")});
    awaitTask(c->filterImagesAsync());
    QVERIFY(!called);
    QCOMPARE(c->state().status(), PhotoFilterStatus::failure);
    // translate takes the key as UTF-8 bytes, and the expected value is the translated text, not
    // the key.
    QCOMPARE(c->state().errorMessage(), translate(key.toUtf8().constData()));
}

void TestPhotoFilterController::repeatedValidationFailurePublishesNothing()
{
    auto c = make();
    QSignalSpy spy(c.get(), &PhotoFilter::stateChanged);
    // The first failed validation publishes one state; repeating it produces an identical state,
    // and the controller must not emit again.
    awaitTask(c->filterImagesAsync());
    QCOMPARE(spy.count(), 1);
    awaitTask(c->filterImagesAsync());
    QCOMPARE(spy.count(), 1);
    // A setter giving the same value changes nothing either.
    c->setSearchMode(SearchMode::containsAnywhere);
    QCOMPARE(spy.count(), 1);
}

void TestPhotoFilterController::progressIsCoalescedAndLastReportPublished()
{
    const FilterResult done = FilterResult::completed({"/src/a.jpg"}, {"/src/a.jpg"}, {}, {}, {}, std::chrono::seconds(2),
                                                      QStringLiteral("/dst"));
    m_useCases.filterImages = answering<FilterResult, FilterImagesParams>(
        [this, done](FilterImagesParams p) -> QCoro::Task<Either<FilterResult>> {
            // 500 reports arrive before the tick: only the first is published at once, and the
            // rest wait for the timer.
            for (int i = 1; i <= 500; ++i)
                p.onProgress({i, 100, QStringLiteral("task %1").arg(i), QStringLiteral("f%1").arg(i)});
            // Firing publishes the latest pending report (500); reports 501 to 1000 then wait
            // again and are flushed when the run ends.
            m_timer->fire(); // display tick
            for (int i = 501; i <= 1000; ++i)
                p.onProgress({i, 100, QStringLiteral("task %1").arg(i), QStringLiteral("f%1").arg(i)});
            co_return done;
        });
    auto c = make();
    c->setSourceFolder(QStringLiteral("/src"));
    c->setDestinationFolder(QStringLiteral("/dst"));
    c->setImageList({QStringLiteral("a")});
    c->setFileFormat(FileFormat::nef);

    QList<PhotoFilterState> published;
    connect(c.get(), &PhotoFilter::stateChanged, this, [&] { published.append(c->state()); });
    awaitTask(c->filterImagesAsync());

    // Five states: the start of filtering, the first report (1), the tick (500), the last pending
    // report (1000), then success.
    QCOMPARE(published.size(), 5);
    QCOMPARE(published[0].status(), PhotoFilterStatus::filtering);
    QCOMPARE(published[0].currentTask(), translate("photoFilter.messages.init"));
    QCOMPARE(published[0].progress(), 0);
    QCOMPARE(published[0].total(), 0);
    QList<int> progress;
    for (int i = 1; i < 4; ++i)
        progress << published[i].progress();
    QCOMPARE(progress, (QList<int>{1, 500, 1000}));
    QCOMPARE(published[3].currentTask(), QStringLiteral("task 1000"));
    QCOMPARE(published[3].currentFile(), QStringLiteral("f1000"));
    // total comes from the reports (100) even though progress has passed it; the published values
    // are not clamped.
    QCOMPARE(published[3].total(), 100);
    const PhotoFilterState &last = published[4];
    QCOMPARE(last.status(), PhotoFilterStatus::success);
    QCOMPARE(last.filterResult(), done);
    // Success clears the task and file texts and keeps the config used for the run, including the
    // nef format.
    QCOMPARE(last.currentTask(), QString());
    QCOMPARE(last.currentFile(), QString());
    QCOMPARE(last.config().fileFormat(), FileFormat::nef);
    // No timer is left running once the run has completed.
    QVERIFY(!m_timer->isActive());
}

void TestPhotoFilterController::runOutcomes_data()
{
    QTest::addColumn<int>("kind"); // 0: failure, 1: failed result with message, 2: failed result without
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("keepsResult");
    // A use-case Failure shows its own message and leaves no result; a failed FilterResult is
    // kept, and its message is shown.
    QTest::newRow("use case failure") << 0 << "Exception: boom" << false;
    QTest::newRow("failed run") << 1 << "Lỗi trong quá trình lọc: x" << true;
    // A failed result with no message falls back to the errorOccurred translation.
    QTest::newRow("failed run without message") << 2 << translate("photoFilter.messages.errorOccurred") << true;
}

void TestPhotoFilterController::runOutcomes()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(bool, keepsResult);
    // Only kind 1 carries a message; kind 2 uses a default FilterResult, which must still end in
    // the failure status.
    const FilterResult failedRun = kind == 1 ? FilterResult::failed(message, std::chrono::seconds(0)) : FilterResult();
    m_useCases.filterImages = answering<FilterResult, FilterImagesParams>(
        [kind, failedRun](FilterImagesParams p) -> QCoro::Task<Either<FilterResult>> {
            // Progress 5 is reported first; the final state keeps that progress but clears the
            // task text.
            p.onProgress({5, 100, QStringLiteral("t"), QString()});
            if (kind == 0)
                co_return Failure::file(QStringLiteral("Exception: boom"));
            co_return failedRun;
        });
    auto c = make();
    c->setSourceFolder(QStringLiteral("/src"));
    c->setDestinationFolder(QStringLiteral("/dst"));
    c->setImageList({QStringLiteral("a")});
    awaitTask(c->filterImagesAsync());
    QCOMPARE(c->state().status(), PhotoFilterStatus::failure);
    QCOMPARE(c->state().errorMessage(), message);
    QCOMPARE(c->state().filterResult().has_value(), keepsResult);
    QCOMPARE(c->state().currentTask(), QString());
    QCOMPARE(c->state().progress(), 5);
}

void TestPhotoFilterController::listImport()
{
    // call counts the invocations, so the one fake answers three ways: names, then an empty list,
    // then a Failure.
    int call = 0;
    m_useCases.importFromTxt = answering<QStringList, NoParams>([&call](NoParams) -> QCoro::Task<Either<QStringList>> {
        switch (call++) {
        case 0: co_return QStringList{"IMG_1", "IMG_2", "IMG_3"};
        case 1: co_return QStringList{};
        default: co_return Failure::file(QStringLiteral("Exception: unreadable"));
        }
    });
    auto c = make();
    c->setImageList({QStringLiteral("old")});
    awaitTask(c->importFromTxtAsync());
    // The imported names replace the earlier list instead of being appended to it.
    QCOMPARE(c->state().config().imageList(), (QStringList{"IMG_1", "IMG_2", "IMG_3"}));
    QCOMPARE(c->state().status(), PhotoFilterStatus::success);
    QCOMPARE(c->state().successMessage(),
             translate("photoFilter.messages.importSuccessTxt", {{QStringLiteral("count"), 3}}));

    QSignalSpy spy(c.get(), &PhotoFilter::stateChanged);
    awaitTask(c->importFromTxtAsync()); // empty or cancelled: no change
    QCOMPARE(spy.count(), 0);

    awaitTask(c->importFromTxtAsync());
    QCOMPARE(c->state().status(), PhotoFilterStatus::failure);
    QCOMPARE(c->state().errorMessage(), QStringLiteral("Exception: unreadable"));
    // A failed import keeps the earlier success message and the three imported names.
    QCOMPARE(c->state().successMessage(), translate("photoFilter.messages.importSuccessTxt", {{QStringLiteral("count"), 3}}));
    QCOMPARE(c->state().config().imageList().size(), 3);
}

void TestPhotoFilterController::imageImport_data()
{
    QTest::addColumn<OCRResult>("result");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("success");
    // One failure of each reason; the second also carries an extra string.
    const QList<OCRFailedImage> threeFailed{{"/a", "a", OCRFailedImage::reasonNoText()},
                                            {"/b", "b", OCRFailedImage::reasonError(), QStringLiteral("x")},
                                            {"/c", "c", OCRFailedImage::reasonNoValidNames()}};
    // A default OCRResult, with no images and no names, is reported as having no valid names.
    QTest::newRow("cancelled") << OCRResult() << int(PhotoFilterStatus::failure)
                               << translate("photoFilter.messages.noValidNames") << QString();
    // Three images with no successes: the status is failure, the message carries the total, and
    // the list is left as it was.
    QTest::newRow("nothing read") << OCRResult({}, 3, 0, threeFailed) << int(PhotoFilterStatus::failure)
                                  << translate("photoFilter.messages.noTextFound", {{"total", 3}}) << QString();
    QTest::newRow("all read") << OCRResult({"n1", "n2"}, 1, 1, {}) << int(PhotoFilterStatus::success) << QString()
                              << translate("photoFilter.messages.importSuccessOcr", {{"count", 2}, {"total", 1}});
    // Seven names from five images, two of them read and three failed, selects the partial
    // message, which counts names and not images.
    QTest::newRow("partly read") << OCRResult({"1", "2", "3", "4", "5", "6", "7"}, 5, 2, threeFailed)
                                 << int(PhotoFilterStatus::success) << QString()
                                 << translate("photoFilter.messages.importPartialOcr",
                                              {{"success", 2}, {"failed", 3}, {"count", 7}});
}

void TestPhotoFilterController::imageImport()
{
    QFETCH(OCRResult, result);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QString, success);
    m_useCases.importFromImages = answering<OCRResult, ImportFromImagesParams>(
        [result](ImportFromImagesParams p) -> QCoro::Task<Either<OCRResult>> {
            // The fake reports total out of total, so state().total() can be checked against
            // totalImages.
            p.onProgress(result.totalImages(), result.totalImages());
            co_return result;
        });
    auto c = make();
    c->setImageList({QStringLiteral("old")});
    awaitTask(c->importFromImagesAsync());
    QCOMPARE(int(c->state().status()), status);
    QCOMPARE(c->state().errorMessage().value_or(QString()), error);
    QCOMPARE(c->state().successMessage().value_or(QString()), success);
    QCOMPARE(c->state().lastOcrResult(), result);
    QCOMPARE(c->state().total(), result.totalImages());
    // The list is replaced only when at least one image gave names; otherwise "old" stays.
    QCOMPARE(c->state().config().imageList(), result.hasAnySuccess() ? result.names() : QStringList{"old"});
}

void TestPhotoFilterController::exportNotFoundList()
{
    QList<ExportNotFoundListParams> asked;
    bool fail = false;
    m_useCases.exportNotFoundList = answering<QString, ExportNotFoundListParams>(
        [&asked, &fail](ExportNotFoundListParams p) -> QCoro::Task<Either<QString>> {
            asked.append(p);
            if (fail)
                co_return Failure::file(QStringLiteral("Exception: nope"));
            co_return QStringLiteral("/new/not_found_x.txt");
        });
    int run = 0;
    m_useCases.filterImages = answering<FilterResult, FilterImagesParams>(
        [&run](FilterImagesParams) -> QCoro::Task<Either<FilterResult>> {
            // The first run finds everything; later runs miss "x" and "y".
            co_return resultWithNotFound(run++ == 0 ? QStringList{} : QStringList{"x", "y"});
        });
    auto c = make();
    // With no completed run there is nothing to export, and the use case is not called.
    QCOMPARE(awaitTask(c->exportNotFoundListAsync()), std::nullopt); // no result yet
    c->setSourceFolder(QStringLiteral("/src"));
    c->setDestinationFolder(QStringLiteral("/dst"));
    c->setImageList({QStringLiteral("a")});
    awaitTask(c->filterImagesAsync());
    // An empty not-found list also gives nullopt without calling the use case, which the
    // still-empty asked confirms.
    QCOMPARE(awaitTask(c->exportNotFoundListAsync()), std::nullopt); // nothing missing
    QVERIFY(asked.isEmpty());

    awaitTask(c->filterImagesAsync());
    // The destination changes after the run, so the test can tell which folder the export
    // receives.
    c->setDestinationFolder(QStringLiteral("/new"));
    QSignalSpy spy(c.get(), &PhotoFilter::stateChanged);
    QCOMPARE(awaitTask(c->exportNotFoundListAsync()), std::optional<QString>(QStringLiteral("/new/not_found_x.txt")));
    // A successful export returns the written path and emits no state change.
    QCOMPARE(spy.count(), 0);
    // The folder set now, not the run's.
    QCOMPARE(asked, (QList<ExportNotFoundListParams>{{{"x", "y"}, QStringLiteral("/new")}}));

    // A failing export returns nullopt and puts the failure message into the state.
    fail = true;
    QCOMPARE(awaitTask(c->exportNotFoundListAsync()), std::nullopt);
    QCOMPARE(c->state().status(), PhotoFilterStatus::failure);
    QCOMPARE(c->state().errorMessage(), QStringLiteral("Exception: nope"));
}

void TestPhotoFilterController::selectFolder()
{
    // The answers are taken in order: a picked folder, a cancel, then a failure.
    QList<Either<std::optional<QString>>> answers{std::optional<QString>(QStringLiteral("/picked")),
                                                  std::optional<QString>(), Failure::file(QStringLiteral("Exception: picker"))};
    m_useCases.selectFolder = answering<std::optional<QString>, NoParams>(
        [&answers](NoParams) -> QCoro::Task<Either<std::optional<QString>>> { co_return answers.takeFirst(); });
    auto c = make();
    awaitTask(c->selectDestinationFolderAsync());
    QCOMPARE(c->state().config().destinationFolder(), QStringLiteral("/picked"));
    // Picking a folder updates the config without changing the status.
    QCOMPARE(c->state().status(), PhotoFilterStatus::initial);
    awaitTask(c->selectSourceFolderAsync()); // cancelled
    // A cancelled picker leaves the source folder unset.
    QCOMPARE(c->state().config().sourceFolder(), std::nullopt);
    awaitTask(c->selectSourceFolderAsync());
    QCOMPARE(c->state().status(), PhotoFilterStatus::failure);
    QCOMPARE(c->state().errorMessage(), QStringLiteral("Exception: picker"));
}

QTEST_GUILESS_MAIN(TestPhotoFilterController)
#include "test_photo_filter_controller.moc"
