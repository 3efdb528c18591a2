/*
 * Tests FolderIdGenerator::generate, which returns a five-digit ID that is not in a given used
 * set. The scripted source feeds exact draws, so each row can trace a draw to its ID: the draw is
 * cut to 24 bits, rejected at or above 16740000, and otherwise mapped to 10000 plus its remainder
 * by 90000, with a redraw when that ID is used. The other tests call the one-argument overload.
 * They check range and uniqueness over many calls, that the single free ID is still found, and
 * that a full set throws before any draw is taken.
 */
#include "core/error/state_exception.h"
#include "features/shared_folders/domain/services/folder_id_generator.h"

#include <QTest>

#include <deque>

using namespace velmora;

namespace {

// Hands out the given draws in order and fails the test if asked for more.
FolderIdGenerator::RandomSource scripted(std::deque<quint32> draws, int *calls = nullptr)
{
    // The deque sits behind a shared_ptr so the lambda can pop from it without being mutable, and
    // every copy of the returned std::function consumes the same queue.
    auto queue = std::make_shared<std::deque<quint32>>(std::move(draws));
    return [queue, calls]() -> quint32 {
        if (calls)
            ++*calls;
        if (queue->empty()) {
            // qFatal ends the run, so an extra draw is never satisfied from an empty deque and
            // cannot pass unnoticed.
            qFatal("random source asked for more draws than scripted");
        }
        const quint32 v = queue->front();
        queue->pop_front();
        return v;
    };
}

bool isFiveDigitId(const QString &id)
{
    bool ok = false;
    const int n = id.toInt(&ok);
    // All three checks are needed: the text must parse, have exactly five characters, and fall in
    // 10000..99999, so "09999" fails on range.
    return ok && id.size() == 5 && n >= 10000 && n <= 99999;
}

} // namespace

class TestFolderIdGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mapsDrawsWithoutModuloBias_data()
    {
        QTest::addColumn<QList<quint32>>("draws");
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QString>("expected");
        // 186 * 90000 = 16740000 is the largest multiple of 90000 below 2^24.
        QTest::newRow("lowest") << QList<quint32>{0} << QStringList() << "10000";
        QTest::newRow("highest") << QList<quint32>{89999} << QStringList() << "99999";
        // 90000 % 90000 is 0, so the draw wraps to the lowest ID.
        QTest::newRow("wraps") << QList<quint32>{90000} << QStringList() << "10000";
        // 16739999 is 186 * 90000 - 1, which leaves 89999 and gives 99999.
        QTest::newRow("last accepted") << QList<quint32>{16739999} << QStringList() << "99999";
        // A draw equal to the limit is rejected, so the next draw, 7, gives 10007.
        QTest::newRow("limit rejected") << QList<quint32>{16740000, 7} << QStringList() << "10007";
        // 0xFFFFFF and 0xFFFFFE are both at or above 16740000, so two draws are thrown away before
        // 8 gives 10008.
        QTest::newRow("top rejected") << QList<quint32>{0xFFFFFF, 0xFFFFFE, 8} << QStringList() << "10008";
        // Bits above the low 24 are dropped, so 0x01000005 becomes 5 and gives 10005.
        QTest::newRow("only 24 bits used") << QList<quint32>{0x01000005} << QStringList() << "10005";
        // Draws 0 and 90000 both map to the used 10000, so both are redrawn until 1 gives 10001.
        QTest::newRow("used redrawn") << QList<quint32>{0, 90000, 1} << QStringList{"10000"} << "10001";
    }

    void mapsDrawsWithoutModuloBias()
    {
        QFETCH(QList<quint32>, draws);
        QFETCH(QStringList, used);
        QFETCH(QString, expected);
        const QSet<QString> usedSet(used.cbegin(), used.cend());
        // No counter is passed. A draw past the end of the list still aborts, so each row also
        // shows that the generator takes no more draws than are listed.
        QCOMPARE(FolderIdGenerator::generate(usedSet, scripted({draws.cbegin(), draws.cend()})), expected);
    }

    void systemSourceGivesUnusedFiveDigitIds()
    {
        QSet<QString> used;
        // Each of the 2000 IDs is checked for shape and then added to the used set, so every later
        // call must avoid all the earlier ones.
        for (int i = 0; i < 2000; ++i) {
            const QString id = FolderIdGenerator::generate(used);
            QVERIFY2(isFiveDigitId(id), qPrintable(id));
            QVERIFY(!used.contains(id));
            used.insert(id);
        }
    }

    void findsTheLastFreeId()
    {
        QSet<QString> used;
        used.reserve(FolderIdGenerator::kIdCount);
        for (int n = 10000; n <= 99999; ++n) {
            if (n != 54321)
                used.insert(QString::number(n));
        }
        // This guards the setup: exactly one ID in 10000..99999 is left out.
        QCOMPARE(used.size(), 89999);
        // With only 54321 free, generate must still return exactly that ID.
        QCOMPARE(FolderIdGenerator::generate(used), QStringLiteral("54321"));
    }

    void throwsWhenExhaustedWithoutDrawing()
    {
        QSet<QString> used;
        for (int n = 10000; n <= 99999; ++n)
            used.insert(QString::number(n));
        // The scripted source holds no draws, so any draw would abort. The count of 0 shows
        // exhaustion is found before drawing.
        int calls = 0;
        try {
            (void)FolderIdGenerator::generate(used, scripted({}, &calls));
            QFAIL("no error thrown");
        } catch (const StateException &e) {
            QCOMPARE(e.message(), QString::fromUtf8("Đã dùng hết ID 5 chữ số."));
            // text() is message() with a "Bad state: " prefix.
            QCOMPARE(e.text(), QString::fromUtf8("Bad state: Đã dùng hết ID 5 chữ số."));
        }
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestFolderIdGenerator)
#include "test_folder_id_generator.moc"
