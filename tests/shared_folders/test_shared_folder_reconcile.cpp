/*
 * Tests SharedFolderRecordReconciler, which brings the stored shared-folder records in line with a
 * list of watched paths, and the datasource queue that runs record changes one at a time. init
 * gives each test a fresh CountingPreferencesStore and datasource, so write counts show whether a
 * call stored anything. Gate holds a coroutine at a co_await until the test opens it. This lets
 * tests fix the order in which queued updates, a reconcile and a failing change interleave. The
 * last test checks the AsyncMutex hand-over order on its own.
 */
#include "test_helpers.h"

#include "core/error/state_exception.h"
#include "features/shared_folders/data/datasources/async_mutex.h"
#include "features/shared_folders/data/datasources/shared_folder_local_datasource_impl.h"
#include "features/shared_folders/data/repositories/shared_folder_record_reconciler.h"
#include "features/shared_folders/domain/services/folder_id_generator.h"

#include <QTest>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

using namespace velmora;

namespace {

// The store key the datasource keeps its records under. Seeding and write counts both use it.
const QString kKey = QStringLiteral("shared_folders_v1");

// Holds a change back until the test opens it, to interleave operations deterministically.
class Gate : public QObject
{
    Q_OBJECT
public:
    // Emitting opened resumes every coroutine that is awaiting it through qCoro.
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

SharedFolderRecord record(const QString &id, const QString &path, bool paused = false)
{
    // Every record gets the same fixed addedAt, so records built from equal arguments compare
    // equal.
    return SharedFolderRecord(id, path, localTime(2024, 1, 1, 8, 0, 0), paused);
}

QStringList paths(const QList<SharedFolderRecord> &records)
{
    QStringList out;
    for (const auto &r : records)
        out << r.path();
    return out;
}

QCoro::Task<std::optional<QList<SharedFolderRecord>>> appendAfterGate(QList<SharedFolderRecord> records, Gate *gate,
                                                                    SharedFolderRecord added)
{
    // The change stays suspended here, and so keeps holding the queue, until the test opens the
    // gate.
    co_await qCoro(gate, &Gate::opened);
    records.append(added);
    co_return records;
}

QCoro::Task<std::optional<QList<SharedFolderRecord>>> appendNow(QList<SharedFolderRecord> records,
                                                              SharedFolderRecord added, QStringList *seen)
{
    *seen = paths(records);
    records.append(added);
    co_return records;
}

QCoro::Task<std::optional<QList<SharedFolderRecord>>> failAfterGate(QList<SharedFolderRecord>, Gate *gate)
{
    co_await qCoro(gate, &Gate::opened);
    // The change throws only after the gate opens, so the failure happens while later changes are
    // already queued behind it.
    throw AppException(QStringLiteral("scan failed"));
}

} // namespace

class TestSharedFolderReconcile : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<CountingPreferencesStore> m_store;
    std::shared_ptr<SharedFolderLocalDatasourceImpl> m_local;
    LocalDateTime m_now = localTime(2025, 6, 7, 8, 9, 10, 11, 12);
    int m_nextId = 0;

    SharedFolderRecordReconciler reconciler(SharedFolderRecordReconciler::IdGenerator ids = {})
    {
        if (!ids) {
            // Predictable IDs that still respect the used set.
            ids = [this](const QSet<QString> &used) {
                QString id;
                do {
                    // New IDs count up from 20000 and skip any that are in the used set, so new
                    // records get known IDs.
                    id = QString::number(20000 + m_nextId++);
                } while (used.contains(id));
                return id;
            };
        }
        // The clock always returns m_now, so a new record's addedAt can be compared exactly.
        return SharedFolderRecordReconciler(m_local, [this] { return m_now; }, ids);
    }

    void seed(const QList<SharedFolderRecord> &records)
    {
        // The base-class setString is called directly, so seeding is not counted as a write.
        m_store->MemoryPreferencesStore::setString(kKey, SharedFolderRecord::listToJson(records));
    }

private Q_SLOTS:
    void initTestCase() { useFixedLocalZone(); }

    void init()
    {
        m_store = std::make_shared<CountingPreferencesStore>();
        m_local = std::make_shared<SharedFolderLocalDatasourceImpl>(m_store);
        // The ID counter is reset so that each test's first new record gets 20000.
        m_nextId = 0;
    }

    void dropsUnservedKeepsPausedAddsNewPathsOnce()
    {
        const auto a = record(QStringLiteral("11111"), QStringLiteral("/A"));
        const auto b = record(QStringLiteral("22222"), QStringLiteral("/B"), true);
        seed({a, b});

        // /A is unpaused and not watched, so it is dropped. /B is paused and kept although it is
        // not watched. /C is listed twice but gets a single record, with ID 20000, and the whole
        // change is stored in one write.
        const auto result = QCoro::waitFor(reconciler().reconcile({QStringLiteral("/C"), QStringLiteral("/C")}));
        QCOMPARE(paths(result), (QStringList{QStringLiteral("/B"), QStringLiteral("/C")}));
        QCOMPARE(result.at(0), b);
        const SharedFolderRecord &c = result.at(1);
        QCOMPARE(c.id(), QStringLiteral("20000"));
        QCOMPARE(c.addedAt(), m_now);
        QVERIFY(!c.paused());
        QCOMPARE(c.previewPath(), std::nullopt);
        QCOMPARE(m_store->writes(kKey), 1);
        QCOMPARE(m_local->readAll(), result);

        // Already in step: nothing changes and nothing is written.
        QCOMPARE(QCoro::waitFor(reconciler().reconcile({QStringLiteral("/C")})), result);
        // The write count stays at 1, so a reconcile that changes nothing stores nothing.
        QCOMPARE(m_store->writes(kKey), 1);
    }

    void leavesRecordsAloneWhenInStep_data()
    {
        QTest::addColumn<QList<SharedFolderRecord>>("records");
        QTest::addColumn<QStringList>("watch");
        QTest::newRow("paused and served stays paused")
            << QList<SharedFolderRecord>{record("22222", "/B", true)} << QStringList{"/B"};
        QTest::newRow("paused and not served")
            << QList<SharedFolderRecord>{record("22222", "/B", true)} << QStringList{};
        QTest::newRow("same path twice")
            << QList<SharedFolderRecord>{record("11111", "/A"), record("33333", "/A")} << QStringList{"/A"};
        QTest::newRow("same id twice")
            << QList<SharedFolderRecord>{record("11111", "/A"), record("11111", "/B")} << QStringList{"/B", "/A"};
        QTest::newRow("nothing at all") << QList<SharedFolderRecord>{} << QStringList{};
    }

    void leavesRecordsAloneWhenInStep()
    {
        QFETCH(QList<SharedFolderRecord>, records);
        QFETCH(QStringList, watch);
        seed(records);
        QCOMPARE(QCoro::waitFor(reconciler().reconcile(watch)), records);
        // The result equals the seeded list, and nothing is written.
        QCOMPARE(m_store->writes(kKey), 0);
    }

    void newRecordsGetDistinctIdsInWatchOrder()
    {
        seed({record(QStringLiteral("20001"), QStringLiteral("/kept"), true)});
        // Only the datasource is passed, so the default clock and ID generator are used. The test
        // can therefore check only the shape and distinctness of the IDs.
        const auto result = QCoro::waitFor(SharedFolderRecordReconciler(m_local).reconcile(
            {QStringLiteral("/x"), QStringLiteral("/kept"), QStringLiteral("/y")}));
        // The kept record stays first, and new records follow in watch order (/x, then /y), even
        // though /x comes before /kept in the watch list.
        QCOMPARE(paths(result), (QStringList{QStringLiteral("/kept"), QStringLiteral("/x"), QStringLiteral("/y")}));
        const QSet<QString> ids{result.at(0).id(), result.at(1).id(), result.at(2).id()};
        QCOMPARE(ids.size(), 3);
        for (const auto &r : result)
            QVERIFY(r.id().size() == 5 && r.id().toInt() >= 10000);
    }

    void replacesUnreadableTextOnNextWrite()
    {
        // Text that is not JSON reads as an empty list, so /A is added and the bad text is
        // overwritten.
        m_store->MemoryPreferencesStore::setString(kKey, QStringLiteral("{oops"));
        const auto result = QCoro::waitFor(reconciler().reconcile({QStringLiteral("/A")}));
        QCOMPARE(paths(result), QStringList{QStringLiteral("/A")});
        QCOMPARE(m_local->readAll(), result);
    }

    void errorsStoreNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("exhausted");
        QTest::addColumn<QString>("text");
        // JSON of the wrong shape throws instead of reading as empty. The prefix "Exception: "
        // comes from errorText.
        QTest::newRow("not an array") << R"({"id":"11111"})" << false << "Exception: Stored shared folders are not a JSON array";
        QTest::newRow("bad record") << R"([{"id":11111,"path":"/A"}])" << false
                                    << "Exception: Invalid shared folder record: \"id\" is missing or not a string";
        QTest::newRow("ids exhausted") << SharedFolderRecord::listToJson({record("11111", "/A")}) << true
                                       << QString::fromUtf8("Bad state: Đã dùng hết ID 5 chữ số.");
    }

    void errorsStoreNothing()
    {
        QFETCH(QString, stored);
        QFETCH(bool, exhausted);
        QFETCH(QString, text);
        m_store->MemoryPreferencesStore::setString(kKey, stored);
        SharedFolderRecordReconciler::IdGenerator ids;
        if (exhausted)
            ids = [](const QSet<QString> &) -> QString { throw StateException(FolderIdGenerator::exhaustedMessage()); };
        // errorOf catches the exception, so waitFor returns with the error text instead of
        // hanging.
        QCOMPARE(QCoro::waitFor(errorOf(reconciler(ids).reconcile({QStringLiteral("/new")}))), std::optional(text));
        QCOMPARE(m_store->writes(kKey), 0);
        // The stored text is left exactly as it was seeded.
        QCOMPARE(m_store->getString(kKey), stored);
        // The write queue is free again afterwards.
        QCoro::waitFor(m_local->writeAll({}));
        // This is the first counted write, so the failed reconcile stored nothing and did not keep
        // the queue held.
        QCOMPARE(m_store->writes(kKey), 1);
    }

    void throwsWhenEveryIdIsKept()
    {
        QList<SharedFolderRecord> full;
        full.reserve(FolderIdGenerator::kIdCount);
        for (int n = 10000; n <= 99999; ++n)
            full.append(record(QString::number(n), QStringLiteral("/p") + QString::number(n), true));
        int draws = 0;
        const auto countingIds = [&draws](const QSet<QString> &used) {
            ++draws;
            return FolderIdGenerator::generate(used);
        };
        QVERIFY_THROWS_EXCEPTION(StateException, (void)SharedFolderRecordReconciler::reconcileRecords(
                                                     full, {QStringLiteral("/p10000"), QStringLiteral("/new")},
                                                     [] { return LocalDateTime::now(); }, countingIds));
        // /new needs an ID. The throw comes before the generator is called even once.
        QCOMPARE(draws, 0);
        // A served path that already has a record needs no ID.
        QVERIFY(!SharedFolderRecordReconciler::reconcileRecords(full, {QStringLiteral("/p10000")},
                                                                 [] { return LocalDateTime::now(); }, countingIds));
    }

    void queuedChangesBothLand()
    {
        Gate gate;
        const auto a = record(QStringLiteral("11111"), QStringLiteral("/A"));
        const auto b = record(QStringLiteral("22222"), QStringLiteral("/B"));
        QStringList seenBySecond;

        // The first change waits (as a load waits for its scans); the second arrives meanwhile.
        auto first = m_local->updateRecords([&gate, a](QList<SharedFolderRecord> records) {
            return appendAfterGate(std::move(records), &gate, a);
        });
        auto second = m_local->updateRecords([b, &seenBySecond](QList<SharedFolderRecord> records) {
            return appendNow(std::move(records), b, &seenBySecond);
        });
        // The third change is a plain write queued behind the two updates.
        auto third = m_local->writeAll({});
        QCoreApplication::processEvents();
        // After pending events run, the second change still has not run and nothing has been
        // written. Both later changes are waiting behind the gated first one.
        QVERIFY(seenBySecond.isEmpty());
        QCOMPARE(m_store->writes(kKey), 0);

        gate.open();
        QCOMPARE(paths(QCoro::waitFor(first)), QStringList{QStringLiteral("/A")});
        // The first change stored [/A]. The second ran after it, saw /A, and stored [/A, /B].
        QCOMPARE(paths(QCoro::waitFor(second)), (QStringList{QStringLiteral("/A"), QStringLiteral("/B")}));
        QCOMPARE(seenBySecond, QStringList{QStringLiteral("/A")});
        QCoro::waitFor(third);
        // Each of the three changes wrote once. The last one wrote an empty list.
        QCOMPARE(m_store->writes(kKey), 3);
        QVERIFY(m_local->readAll().isEmpty());
    }

    void reconcileWaitsForActionInProgress()
    {
        Gate gate;
        seed({record(QStringLiteral("11111"), QStringLiteral("/A"))});
        const auto b = record(QStringLiteral("22222"), QStringLiteral("/B"));
        auto action = m_local->updateRecords([&gate, b](QList<SharedFolderRecord> records) {
            return appendAfterGate(std::move(records), &gate, b);
        });
        const auto rec = reconciler();
        // The reconcile is issued while the action still holds the queue, so it reads the records
        // only after the action has stored /B.
        auto load = rec.reconcile({QStringLiteral("/A"), QStringLiteral("/B"), QStringLiteral("/C")});
        gate.open();
        QCoro::waitFor(action);
        const auto result = QCoro::waitFor(load);
        // The load saw the action's record, so /B keeps its ID and is not recreated.
        QCOMPARE(paths(result), (QStringList{QStringLiteral("/A"), QStringLiteral("/B"), QStringLiteral("/C")}));
        // /B is the action's own record, ID 22222 included, not a new one with an ID from 20000.
        QCOMPARE(result.at(1), b);
        QCOMPARE(m_local->readAll(), result);
    }

    void failedChangeReleasesQueue()
    {
        Gate gate;
        auto failing = m_local->updateRecords([&gate](QList<SharedFolderRecord> records) {
            return failAfterGate(std::move(records), &gate);
        });
        // This write is queued behind the failing change.
        auto next = m_local->writeAll({record(QStringLiteral("11111"), QStringLiteral("/A"))});
        gate.open();
        QCOMPARE(QCoro::waitFor(errorOf(std::move(failing))), std::optional(QStringLiteral("Exception: scan failed")));
        QCoro::waitFor(next);
        QCOMPARE(paths(m_local->readAll()), QStringList{QStringLiteral("/A")});
        // The single write is the queued one. The failed change stored nothing.
        QCOMPARE(m_store->writes(kKey), 1);
    }

    void mutexHandsOverInArrivalOrder()
    {
        AsyncMutex mutex;
        QStringList order;
        Gate gate;
        const auto worker = [](AsyncMutex *m, QStringList *log, QString name, Gate *wait) -> QCoro::Task<> {
            // The guard unlocks when the coroutine ends. Each worker logs "+" while holding the
            // lock and "-" just before releasing it.
            auto guard = co_await m->lock();
            log->append(name + QStringLiteral("+"));
            if (wait)
                co_await qCoro(wait, &Gate::opened);
            log->append(name + QStringLiteral("-"));
        };
        auto t1 = worker(&mutex, &order, QStringLiteral("1"), &gate);
        auto t2 = worker(&mutex, &order, QStringLiteral("2"), nullptr);
        auto t3 = worker(&mutex, &order, QStringLiteral("3"), nullptr);
        // Worker 1 took the lock and is paused at the gate, so workers 2 and 3 are both waiting.
        QCOMPARE(mutex.waiting(), 2);
        gate.open();
        QCoro::waitFor(t1);
        QCoro::waitFor(t2);
        QCoro::waitFor(t3);
        // The entries are strictly nested in start order, which shows there was no overlap and
        // hand-over was first-come, first-served.
        QCOMPARE(order, (QStringList{"1+", "1-", "2+", "2-", "3+", "3-"}));
        QVERIFY(!mutex.isLocked());
    }
};

QTEST_GUILESS_MAIN(TestSharedFolderReconcile)
#include "test_shared_folder_reconcile.moc"
