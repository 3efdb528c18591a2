// Cache behaviour around renders: sharing, slots, failures, warm-up, progress and pruning.
// Renders go through a counting hook so the tests control when they finish.
#include "media_fixtures.h"

#include "core/error/exceptions.h"
#include "core/media/image_variant_cache.h"
#include "core/media/prepare_thumbnails_use_case.h"
#include "core/media/thumbnail_repository_impl.h"
#include "core/media/variant_renderer.h"
#include "core/media/watch_thumbnail_progress_use_case.h"

#include <QCoro/QCoroTask>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

// Stands in for the decoder: counts calls and, when gated, holds each render until released.
struct RenderHook
{
    // Counted before the gate, so a render shows up in calls while it is still held.
    std::atomic<int> calls{0};
    std::atomic<bool> gated{false};
    // Starts with no permits: each gated render blocks until the test calls release.
    QSemaphore gate;

    // Every render yields all three widths, 480, 960 and 1600, each one byte long, whatever the
    // source holds.
    ImageVariantCache::RenderFunction function()
    {
        return [this](const QString &) -> std::optional<QMap<int, QByteArray>> {
            ++calls;
            if (gated)
                gate.acquire();
            return QMap<int, QByteArray>{{480, "s"}, {960, "m"}, {1600, "l"}};
        };
    }
};

// Each source file holds its own name, so files differ in content but are not images; the hook
// never reads them.
QStringList makeSources(const QString &folder, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names) {
        paths << folder + QLatin1Char('/') + name;
        writeBytes(paths.last(), name.toUtf8());
    }
    return paths;
}

// QCoro::waitFor needs a default-constructible result.
QCoro::Task<bool> succeeded(QCoro::Task<Either<Unit>> task)
{
    const Either<Unit> result = co_await task;
    co_return result.isRight();
}

// The failure text of a variant request, empty when it succeeded (waitFor never returns if the
// task throws).
QCoro::Task<QString> failureOf(QCoro::Task<std::optional<QString>> task)
{
    try {
        co_await task;
    } catch (const AppException &e) {
        co_return e.message();
    }
    co_return QString();
}

} // namespace

class TestImageVariantCache : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Declared before m_cache so the cache is destroyed first, because its render function points
    // into the hook.
    std::unique_ptr<RenderHook> m_hook;
    std::unique_ptr<ImageVariantCache> m_cache;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

private Q_SLOTS:
    void initTestCase() { VariantRenderer::ensureInitialised(); }

    // Each test starts from an empty temporary folder, a fresh hook and a fresh cache that writes
    // to "cache" and is given "old_cache" as its second folder.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_hook = std::make_unique<RenderHook>();
        m_cache = std::make_unique<ImageVariantCache>(path("cache"), path("old_cache"));
        m_cache->setRenderFunction(m_hook->function());
    }

    void cleanup()
    {
        // Let every gated render finish before the cache goes away.
        m_hook->gated = false;
        m_hook->gate.release(100);
        // Ungating first means later renders no longer block, and the released permits free those
        // already waiting; the cache is destroyed only after draining stops and no render runs.
        QTRY_VERIFY(!m_cache->isDraining() && m_cache->rendersRunning() == 0);
        m_cache.reset();
    }

    void concurrentRequestsShareOneRender()
    {
        const QStringList sources = makeSources(path("src"), {"a.jpg"});
        m_hook->gated = true;
        // Width 300 snaps to 480, and the single render of the source, held by the gate, serves
        // both requests.
        auto first = m_cache->variant(sources[0], 1600);
        auto second = m_cache->variant(sources[0], 300); // other width, same source: same render
        QTRY_COMPARE(m_hook->calls.load(), 1);
        m_hook->gate.release();
        const auto large = QCoro::waitFor(std::move(first));
        const auto small = QCoro::waitFor(std::move(second));
        QCOMPARE(m_hook->calls.load(), 1);
        QVERIFY(large && small);
        QVERIFY(large->endsWith("_w1600.jpg"));
        QVERIFY(small->endsWith("_w480.jpg"));

        // Once on disk, no render at all.
        QCOMPARE(QCoro::waitFor(m_cache->variant(sources[0], 960)).value_or(QString()).endsWith("_w960.jpg"), true);
        QCOMPARE(m_hook->calls.load(), 1);
    }

    void thirdRenderWaitsForASlot()
    {
        const QStringList sources = makeSources(path("src"), {"a.jpg", "b.jpg", "c.jpg"});
        // At most two renders run at once, so the third source waits in the queue until a slot
        // frees.
        m_hook->gated = true;
        auto a = m_cache->variant(sources[0], 480);
        auto b = m_cache->variant(sources[1], 480);
        auto c = m_cache->variant(sources[2], 480);
        QTRY_COMPARE(m_hook->calls.load(), 2);
        QTRY_COMPARE(m_cache->rendersWaiting(), 1);
        QCOMPARE(m_cache->rendersRunning(), 2);
        QCOMPARE(m_hook->calls.load(), 2);

        m_hook->gate.release(); // one render ends; its slot goes to the waiter
        QTRY_COMPARE(m_hook->calls.load(), 3);
        QCOMPARE(m_cache->rendersWaiting(), 0);
        // Two more permits let the two renders still held finish.
        m_hook->gate.release(2);
        QVERIFY(QCoro::waitFor(std::move(a)));
        QVERIFY(QCoro::waitFor(std::move(b)));
        QVERIFY(QCoro::waitFor(std::move(c)));
        QCOMPARE(m_cache->rendersRunning(), 0);
    }

    void writeFailureReachesEveryWaiter()
    {
        const QStringList sources = makeSources(path("src"), {"a.jpg"});
        // A plain file at the cache path makes the variant write fail after the render itself
        // succeeded.
        writeBytes(path("blocked"), "a file where the cache folder should be");
        ImageVariantCache cache(path("blocked"), path("old_cache"));
        cache.setRenderFunction(m_hook->function());
        m_hook->gated = true;
        auto first = cache.variant(sources[0], 480);
        auto second = cache.variant(sources[0], 960);
        QTRY_COMPARE(m_hook->calls.load(), 1);
        m_hook->gate.release();
        // Both requests waiting on the one render get the same write error.
        QVERIFY(QCoro::waitFor(failureOf(std::move(first))).startsWith("Cannot write image variant: "));
        QVERIFY(QCoro::waitFor(failureOf(std::move(second))).startsWith("Cannot write image variant: "));
        QCOMPARE(m_hook->calls.load(), 1);

        // Nothing is remembered: the next request tries again.
        m_hook->gated = false;
        // Ungated, the retry renders and fails again, raising the call count to 2.
        QVERIFY(!QCoro::waitFor(failureOf(cache.variant(sources[0], 480))).isEmpty());
        QCOMPARE(m_hook->calls.load(), 2);
        QCOMPARE(cache.rendersRunning(), 0);
    }

    // Ten 100-byte files total 1000 bytes; over budget, prune deletes the oldest until the total
    // is at most 80% of the budget, rounded: 500 gives 400 and keeps 4, 562 gives 450, where five
    // files would be 500, so again 4; at 1000 nothing is over budget.
    void pruneDeletesOldestDownToTarget_data()
    {
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<int>("kept"); // newest files left, of ten 100-byte files
        QTest::newRow("over budget") << qint64(500) << 4;       // target 400
        QTest::newRow("rounded target") << qint64(562) << 4;    // target 449.6 -> 450
        QTest::newRow("exactly at budget") << qint64(1000) << 10;
        QTest::newRow("under budget") << qint64(5000) << 10;
    }
    void pruneDeletesOldestDownToTarget()
    {
        QFETCH(qint64, budget);
        QFETCH(int, kept);
        const QDateTime base = QDateTime::currentDateTime().addDays(-3);
        QStringList files;
        for (int i = 0; i < 10; ++i) {
            // Names are 16 zero-padded digits plus _w480.jpg, the shape of the cache's own files,
            // and the minute offsets (i * 7) % 10 run 0, 7, 4, 1, 8, 5, 2, 9, 6, 3.
            files << path("cache/%1_w480.jpg").arg(i, 16, 10, QLatin1Char('0'));
            writeBytes(files.last(), QByteArray(100, 'x'));
            // Written out of order, so only the times decide.
            setMtime(files.last(), base.addSecs(((i * 7) % 10) * 60));
        }
        // The old cache folder is removed whole by prune, nested content included.
        writeBytes(path("old_cache/deep/x.jpg"), "old");
        m_cache->setByteBudget(budget);
        QCoro::waitFor(m_cache->prune());

        QVERIFY(!QFileInfo::exists(path("old_cache")));
        // Sorted oldest first, the last kept files must survive and all earlier ones be gone.
        std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
            return QFileInfo(a).lastModified() < QFileInfo(b).lastModified();
        });
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(QFileInfo::exists(files[i]), i >= files.size() - kept);
    }

    void servedVariantsAreTouchedOncePerDay_data()
    {
        QTest::addColumn<int>("ageHours");
        QTest::addColumn<bool>("touched");
        QTest::newRow("two days old") << 48 << true;
        QTest::newRow("an hour old") << 1 << false;
    }
    // Serving an existing variant refreshes its modification time only when the file is old: at 48
    // hours it is touched, at one hour it keeps its time to the second.
    void servedVariantsAreTouchedOncePerDay()
    {
        QFETCH(int, ageHours);
        QFETCH(bool, touched);
        const QStringList sources = makeSources(path("src"), {"a.jpg"});
        const QString file = *QCoro::waitFor(m_cache->variant(sources[0], 480));
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600 * ageHours);
        setMtime(file, old);
        QCOMPARE(QCoro::waitFor(m_cache->variant(sources[0], 480)), std::optional(file));
        if (touched)
            QTRY_VERIFY(QFileInfo(file).lastModified().secsTo(QDateTime::currentDateTime()) < 600);
        else
            QCOMPARE(QFileInfo(file).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    }

    void everyHundredthRenderPrunes()
    {
        QStringList names;
        for (int i = 0; i < ImageVariantCache::kRendersBetweenPrunes; ++i)
            names << QStringLiteral("%1.jpg").arg(i);
        const QStringList sources = makeSources(path("src"), names);
        m_cache->setByteBudget(30); // 100 renders of three 1-byte files
        // The first kRendersBetweenPrunes minus one renders leave three 1-byte files each, and
        // only the next render starts a prune down to 24 bytes, which is 24 files.
        for (int i = 0; i < sources.size() - 1; ++i)
            QVERIFY(QCoro::waitFor(m_cache->variant(sources[i], 480)));
        QCOMPARE(QDir(path("cache")).entryList(QDir::Files).size(), 3 * (sources.size() - 1));
        QVERIFY(QCoro::waitFor(m_cache->variant(sources.last(), 480)));
        QTRY_COMPARE(QDir(path("cache")).entryList(QDir::Files).size(), 24); // 80 % of 30 bytes
    }

    void preparedFolderWithAllVariantsQueuesNothing()
    {
        // The three supported images sit at different depths with mixed-case extensions; the
        // hidden image, text file and raw file are not counted.
        const QStringList images = makeSources(path("shoot"), {"a.jpg", "sub/b.PNG", "sub/deeper/c.webp"});
        makeSources(path("shoot"), {".hidden.jpg", "notes.txt", "raw.cr2"});
        for (const QString &image : images)
            QVERIFY(QCoro::waitFor(m_cache->variant(image, 1600)));
        const int renders = m_hook->calls.load();

        QSignalSpy changes(m_cache.get(), &ImageVariantCache::progressChanged);
        // All three already have variants, so the scan reports 3 of 3 at once, with one signal and
        // no render queued.
        QCoro::waitFor(m_cache->prepareFolderAsync(path("shoot")));
        QCOMPARE(m_cache->progressOf(path("shoot")), std::optional(ThumbnailProgress{3, 3}));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(m_cache->pendingCount(), 0);
        QVERIFY(!m_cache->isDraining());
        QCOMPARE(m_hook->calls.load(), renders);
    }

    void warmUpCountsEveryAttempt()
    {
        makeSources(path("shoot"), {"a.jpg", "b.jpg", "c.jpg", "d.png"});
        // The total of four is known when prepareFolderAsync returns, while ready rises as the
        // queued renders finish.
        QCoro::waitFor(m_cache->prepareFolderAsync(path("shoot")));
        QCOMPARE(m_cache->progressOf(path("shoot"))->total, 4);
        QTRY_COMPARE(m_cache->progressOf(path("shoot")), std::optional(ThumbnailProgress{4, 4}));
        QCOMPARE(m_hook->calls.load(), 4);
        // fileFor with the source key names the 960 file the warm-up render wrote.
        QVERIFY(QFileInfo::exists(m_cache->fileFor(
            ImageVariantCache::sourceKey(path("shoot/a.jpg"), QFileInfo(path("shoot/a.jpg"))), 960)));
        // A folder never prepared has no progress at all.
        QCOMPARE(m_cache->progressOf(path("elsewhere")), std::nullopt);
    }

    void prewarmSkipsQueuedAndCaps()
    {
        const QStringList sources = makeSources(path("src"), {"a.jpg", "b.jpg"});
        m_hook->gated = true;
        // The duplicate b is queued once and the running render of a is not counted as pending;
        // another prewarm of b adds nothing.
        m_cache->prewarm({sources[0], sources[1], sources[1]});
        QTRY_COMPARE(m_hook->calls.load(), 1); // a is being rendered, b waits once
        QCOMPARE(m_cache->pendingCount(), 1);
        m_cache->prewarm({sources[1]});
        QCOMPARE(m_cache->pendingCount(), 1);

        QStringList many;
        for (int i = 0; i < ImageVariantCache::kPendingCap + 10; ++i)
            many << path("nowhere/%1.jpg").arg(i);
        // Queuing stops at kPendingCap entries in total, b included, and forgetting the bulk
        // folder drops only its entries.
        m_cache->prewarm(many, path("bulk"));
        QCOMPARE(m_cache->pendingCount(), ImageVariantCache::kPendingCap);
        m_cache->forgetFolder(path("bulk"));
        QCOMPARE(m_cache->pendingCount(), 1);
        m_hook->gate.release(10);
        QTRY_VERIFY(!m_cache->isDraining());
        // Forgotten entries never render, so only a and b reach the hook.
        QCOMPARE(m_hook->calls.load(), 2);
    }

    void forgetFolderDuringWarmUp()
    {
        makeSources(path("shoot"), {"a.jpg", "b.jpg", "c.jpg"});
        makeSources(path("other"), {"x.jpg"});
        m_hook->gated = true;
        // Gated, the first shoot image renders while the other two shoot images and x wait.
        QCoro::waitFor(m_cache->prepareFolderAsync(path("shoot")));
        QCoro::waitFor(m_cache->prepareFolderAsync(path("other")));
        QTRY_COMPARE(m_hook->calls.load(), 1); // the first shoot image is rendering
        QCOMPARE(m_cache->pendingCount(), 3);

        QSignalSpy changes(m_cache.get(), &ImageVariantCache::progressChanged);
        // Forgetting shoot drops its progress and both of its waiting entries at once, leaving
        // only x.
        m_cache->forgetFolder(path("shoot"));
        QCOMPARE(m_cache->progressOf(path("shoot")), std::nullopt);
        QCOMPARE(m_cache->pendingCount(), 1);

        // The render of the first shoot image was already running and still finishes, but only
        // other reports progress afterwards, so a single signal arrives.
        m_hook->gate.release(10);
        QTRY_COMPARE(m_cache->progressOf(path("other")), std::optional(ThumbnailProgress{1, 1}));
        QTRY_VERIFY(!m_cache->isDraining());
        QCOMPARE(m_hook->calls.load(), 2);
        QCOMPARE(m_cache->progressOf(path("shoot")), std::nullopt);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().first().toString(), path("other"));
    }

    void useCasesPrepareAndReportProgress()
    {
        makeSources(path("one"), {"a.jpg", "b.jpg"});
        makeSources(path("two"), {"c.jpg"});
        makeSources(path("gone"), {"d.jpg"});
        // gone is prepared and drained beforehand so it has progress before the use case runs.
        QCoro::waitFor(m_cache->prepareFolderAsync(path("gone")));
        QTRY_VERIFY(!m_cache->isDraining());

        ThumbnailRepositoryImpl repository(*m_cache);
        WatchThumbnailProgressUseCase watch(repository);
        QSignalSpy progress(watch.call(), &ThumbnailRepository::watchProgress);
        PrepareThumbnailsUseCase prepare(repository);
        // The first list is prepared and the second forgotten, so gone loses its progress while
        // one and two get counts.
        QVERIFY(QCoro::waitFor(succeeded(prepare.call({{path("one"), path("two")}, {path("gone")}}))));
        QCOMPARE(m_cache->progressOf(path("gone")), std::nullopt);
        QVERIFY(m_cache->progressOf(path("one")).has_value());
        QVERIFY(m_cache->progressOf(path("two")).has_value());

        QTRY_COMPARE(m_cache->progressOf(path("one")), std::optional(ThumbnailProgress{2, 2}));
        QTRY_COMPARE(m_cache->progressOf(path("two")), std::optional(ThumbnailProgress{1, 1}));
        // The last signal carries the folder and its progress, complete by then.
        const QList<QVariant> last = progress.last();
        QCOMPARE(last.at(1).value<ThumbnailProgress>().ready, last.at(1).value<ThumbnailProgress>().total);
        QVERIFY(progress.count() >= 4); // two scans and three renders, in some order

        // A folder without counts reads as 0 of 0.
        Q_EMIT m_cache->progressChanged(path("never"));
        QCOMPARE(progress.last().at(1).value<ThumbnailProgress>(), ThumbnailProgress{});
    }
};

QTEST_GUILESS_MAIN(TestImageVariantCache)
#include "test_image_variant_cache.moc"
