/*
 * Tests SharedFolderRecord's JSON form, LocalDateTime's ISO 8601 text, and the datasource that
 * keeps the record list and a sort option name in a MemoryPreferencesStore. The data-driven slots
 * pair an input with the expected result. An empty expected string means "does not parse", "no
 * preview" or "absent", as the column comments say. initTestCase fixes the local zone so that
 * local-time text is the same on any machine. Round-trip checks through writeAll and readAll show
 * that stored text gives back equal records, down to the microsecond.
 */
#include "test_helpers.h"

#include "core/error/exceptions.h"
#include "features/shared_folders/data/datasources/shared_folder_local_datasource_impl.h"
#include "features/shared_folders/domain/entities/folder_sort_option.h"

#include <QJsonDocument>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace velmora;

// Registers FolderSortOption with the meta-type system so QTest can use it as a column type.
Q_DECLARE_METATYPE(velmora::FolderSortOption)

class TestSharedFolderRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useFixedLocalZone(); }

    void formatsLocalTimeWithMicrosecondsOnlyWhenPresent()
    {
        // A nonzero microsecond part gives a six-digit fraction: 123 ms and 456 µs become .123456.
        QCOMPARE(localTime(2024, 3, 5, 7, 8, 9, 123, 456).toIso8601(), QStringLiteral("2024-03-05T07:08:09.123456"));
        // With no microseconds, only three fraction digits are shown.
        QCOMPARE(localTime(2024, 3, 5, 7, 8, 9, 120).toIso8601(), QStringLiteral("2024-03-05T07:08:09.120"));
        QCOMPARE(localTime(2024, 3, 5, 7, 8, 9, 0, 5).toIso8601(), QStringLiteral("2024-03-05T07:08:09.000005"));
        // The epoch shown in the local zone (UTC+7 here).
        QCOMPARE(LocalDateTime::epoch().toIso8601(), QStringLiteral("1970-01-01T07:00:00.000"));
        // One microsecond before the epoch borrows from the second, giving 06:59:59.999999 rather
        // than a negative fraction.
        QCOMPARE(LocalDateTime::fromMicrosecondsSinceEpoch(-1).toIso8601(), QStringLiteral("1970-01-01T06:59:59.999999"));
    }

    void parsesIso8601_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: does not parse
        QTest::newRow("micro") << "2024-03-05T07:08:09.123456" << "2024-03-05T07:08:09.123456";
        QTest::newRow("milli") << "2024-03-05T07:08:09.123" << "2024-03-05T07:08:09.123";
        // Digits past the sixth are cut, not rounded: .1234567 becomes .123456, not .123457.
        QTest::newRow("long fraction cut") << "2024-03-05T07:08:09.1234567" << "2024-03-05T07:08:09.123456";
        QTest::newRow("comma fraction") << "2024-03-05T07:08:09,5" << "2024-03-05T07:08:09.500";
        QTest::newRow("space separator") << "2024-03-05 07:08:09" << "2024-03-05T07:08:09.000";
        QTest::newRow("date only") << "2024-03-05" << "2024-03-05T00:00:00.000";
        QTest::newRow("hour and minute") << "2024-03-05T07:08" << "2024-03-05T07:08:00.000";
        QTest::newRow("basic format") << "20240305T070809" << "2024-03-05T07:08:09.000";
        // The time is converted to the local zone: 00:08 UTC plus 7 hours is 07:08.
        QTest::newRow("utc") << "2024-03-05T00:08:09Z" << "2024-03-05T07:08:09.000";
        // 02:08 at -05:00 is 07:08 UTC, which is shown as 14:08 local. The microsecond is kept.
        QTest::newRow("offset") << "2024-03-05T02:08:09.000001-05:00" << "2024-03-05T14:08:09.000001";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("words") << "yesterday" << "";
        QTest::newRow("month 13") << "2024-13-01" << "";
        // Each field is range-checked against the real calendar, so 30 February is rejected.
        QTest::newRow("30 February") << "2024-02-30T00:00:00" << "";
        QTest::newRow("hour 25") << "2024-03-05T25:00" << "";
        QTest::newRow("dangling dot") << "2024-03-05T07:08:09." << "";
        QTest::newRow("short fields") << "2024-3-5" << "";
        QTest::newRow("trailing text") << "2024-03-05T07:08:09 later" << "";
    }

    void parsesIso8601()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto parsed = LocalDateTime::parseIso8601(text);
        // A result is expected exactly when the expected text is not empty.
        QCOMPARE(parsed.has_value(), !expected.isEmpty());
        if (parsed)
            QCOMPARE(parsed->toIso8601(), expected);
    }

    void writesRecordJsonWithKeysInOrder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("preview"); // empty: none
        QTest::addColumn<QString>("expected");
        QTest::newRow("live without preview")
            << "/Users/an/Photos" << false << QString()
            << R"({"id":"12345","path":"/Users/an/Photos","added_at":"2024-03-05T07:08:09.123456","paused":false})";
        QTest::newRow("paused with preview")
            << "/Users/an/Photos" << true << "/Users/an/Photos/a.jpg"
            << R"({"id":"12345","path":"/Users/an/Photos","added_at":"2024-03-05T07:08:09.123456","paused":true,"preview_path":"/Users/an/Photos/a.jpg"})";
        QTest::newRow("escapes")
            << QString::fromUtf8("/Ảnh \"cưới\"\\\n\t\x01") << false << QString()
            << QString::fromUtf8("{\"id\":\"12345\",\"path\":\"/Ảnh \\\"cưới\\\"\\\\\\n\\t\\u0001\","
                                "\"added_at\":\"2024-03-05T07:08:09.123456\",\"paused\":false}");
    }

    void writesRecordJsonWithKeysInOrder()
    {
        QFETCH(QString, path);
        QFETCH(bool, paused);
        QFETCH(QString, preview);
        QFETCH(QString, expected);
        const SharedFolderRecord record(QStringLiteral("12345"), path, localTime(2024, 3, 5, 7, 8, 9, 123, 456), paused,
                                        preview.isEmpty() ? std::nullopt : std::optional<QString>(preview));
        QCOMPARE(record.toJson(), expected);
        // Any JSON reader gets the record back, field by field.
        const QJsonDocument doc = QJsonDocument::fromJson(record.toJson().toUtf8());
        QVERIFY(doc.isObject());
        // Parsing the written text with QJsonDocument gives back a record equal to the original.
        QCOMPARE(SharedFolderRecord::fromJson(doc.object()), record);
    }

    void readsRecordFields_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("addedAt");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("preview"); // empty: none
        // The epoch in the local zone is what a missing, null or unparsable added_at falls back
        // to.
        const QString epoch = QStringLiteral("1970-01-01T07:00:00.000");
        QTest::newRow("minimal") << R"({"id":"10001","path":"/a"})" << epoch << false << QString();
        QTest::newRow("nulls") << R"({"id":"10001","path":"/a","added_at":null,"paused":null,"preview_path":null})"
                               << epoch << false << QString();
        // An unparsable date string falls back to the epoch instead of throwing. A number in that
        // field throws, as rejectsBadRecordFields shows.
        QTest::newRow("unparsable date") << R"({"id":"10001","path":"/a","added_at":"soon"})" << epoch << false << QString();
        QTest::newRow("full") << R"({"paused":true,"preview_path":"/a/b.png","path":"/a","id":"10001","added_at":"2023-12-31T23:59:59.999"})"
                              << "2023-12-31T23:59:59.999" << true << "/a/b.png";
        QTest::newRow("extra keys ignored") << R"({"id":"10001","path":"/a","album":7})" << epoch << false << QString();
    }

    void readsRecordFields()
    {
        QFETCH(QString, json);
        QFETCH(QString, addedAt);
        QFETCH(bool, paused);
        QFETCH(QString, preview);
        const auto record = SharedFolderRecord::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(record.id(), QStringLiteral("10001"));
        QCOMPARE(record.path(), QStringLiteral("/a"));
        QCOMPARE(record.addedAt().toIso8601(), addedAt);
        QCOMPARE(record.paused(), paused);
        QCOMPARE(record.previewPath(), preview.isEmpty() ? std::nullopt : std::optional<QString>(preview));
    }

    void rejectsBadRecordFields_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("id missing") << R"({"path":"/a"})";
        QTest::newRow("id number") << R"({"id":10001,"path":"/a"})";
        QTest::newRow("path null") << R"({"id":"10001","path":null})";
        // added_at is rejected when it has the wrong JSON type, although a string that fails to
        // parse is not.
        QTest::newRow("added_at number") << R"({"id":"10001","path":"/a","added_at":1700000000})";
        // A string "true" is not taken as a boolean.
        QTest::newRow("paused text") << R"({"id":"10001","path":"/a","paused":"true"})";
        QTest::newRow("preview false") << R"({"id":"10001","path":"/a","preview_path":false})";
    }

    void rejectsBadRecordFields()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(AppException,
                                 (void)SharedFolderRecord::fromJson(QJsonDocument::fromJson(json.toUtf8()).object()));
    }

    void copyWithKeepsIdentityAndHandlesPreview()
    {
        const SharedFolderRecord base(QStringLiteral("10001"), QStringLiteral("/a"), localTime(2024, 1, 2, 3, 4, 5), false,
                                      QStringLiteral("/a/1.jpg"));
        // copyWith(true) changes only paused. The ID, addedAt and preview are carried over.
        const auto paused = base.copyWith(true);
        QVERIFY(paused.paused());
        QCOMPARE(paused.previewPath(), base.previewPath());
        QCOMPARE(paused.id(), base.id());
        QCOMPARE(paused.addedAt(), base.addedAt());
        // A nullopt preview argument keeps the current preview.
        QCOMPARE(base.copyWith(std::nullopt, std::nullopt).previewPath(), base.previewPath());
        QCOMPARE(base.copyWith(std::nullopt, QStringLiteral("/a/2.jpg")).previewPath(), QStringLiteral("/a/2.jpg"));
        // A third argument of true clears the preview, even when a new one is also given.
        QCOMPARE(base.copyWith(std::nullopt, QStringLiteral("/a/2.jpg"), true).previewPath(), std::nullopt);
    }

    void readAllFromStore_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count"); // -1: throws
        const QString valid = QStringLiteral(R"({"id":"10001","path":"/a"})");
        QTest::newRow("absent") << false << QString() << 0;
        QTest::newRow("empty") << true << "" << 0;
        // Text that is missing, empty, not JSON or cut short reads as an empty list rather than
        // throwing.
        QTest::newRow("not JSON") << true << "shared folders" << 0;
        QTest::newRow("truncated JSON") << true << R"([{"id":"10001")" << 0;
        QTest::newRow("empty array") << true << "[]" << 0;
        // Array elements that are not objects are skipped one by one, so only the single valid
        // record is read.
        QTest::newRow("skips non-objects") << true << (QStringLiteral(R"([1,"x",null,[],)") + valid + QLatin1Char(']')) << 1;
        QTest::newRow("pretty printed") << true << "[\n  " + valid + ",\n  " + valid + "\n]" << 2;
        // Valid JSON whose top level is not an array throws.
        QTest::newRow("object") << true << valid << -1;
        QTest::newRow("number") << true << "42" << -1;
        QTest::newRow("string") << true << R"("[]")" << -1;
        QTest::newRow("null") << true << "null" << -1;
        // One record that fails validation makes the whole read throw. The valid records before it
        // are not returned.
        QTest::newRow("bad record") << true << R"([{"id":"10001","path":"/a"},{"id":"10002"}])" << -1;
    }

    void readAllFromStore()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        QFETCH(int, count);
        auto store = std::make_shared<MemoryPreferencesStore>();
        if (present)
            store->setString(QStringLiteral("shared_folders_v1"), stored);
        const SharedFolderLocalDatasourceImpl datasource(store);
        if (count < 0) {
            QVERIFY_THROWS_EXCEPTION(AppException, (void)datasource.readAll());
            // A failed read leaves the stored text alone.
            QCOMPARE(store->getString(QStringLiteral("shared_folders_v1")), stored);
        } else {
            QCOMPARE(datasource.readAll().size(), count);
        }
    }

    void writeAllStoresCompactArrayInListOrder()
    {
        auto store = std::make_shared<MemoryPreferencesStore>();
        // The garbage text is never read. writeAll replaces it outright.
        store->setString(QStringLiteral("shared_folders_v1"), QStringLiteral("garbage"));
        SharedFolderLocalDatasourceImpl datasource(store);
        const QList<SharedFolderRecord> records{
            SharedFolderRecord(QStringLiteral("55555"), QStringLiteral("/b"), localTime(2024, 5, 6, 7, 8, 9, 10, 11), true,
                               QStringLiteral("/b/x.webp")),
            SharedFolderRecord(QStringLiteral("10001"), QStringLiteral("/a"), LocalDateTime::epoch()),
        };
        QCoro::waitFor(datasource.writeAll(records));
        // The array is compact, in list order. 10 ms and 11 µs show as .010011, and epoch shows in
        // local time as 07:00.
        QCOMPARE(store->getString(QStringLiteral("shared_folders_v1")).value(),
                 QStringLiteral(R"([{"id":"55555","path":"/b","added_at":"2024-05-06T07:08:09.010011","paused":true,)"
                                R"("preview_path":"/b/x.webp"},{"id":"10001","path":"/a","added_at":"1970-01-01T07:00:00.000","paused":false}])"));
        QCOMPARE(datasource.readAll(), records);

        QCoro::waitFor(datasource.writeAll({}));
        // An empty list is stored as "[]", not removed.
        QCOMPARE(store->getString(QStringLiteral("shared_folders_v1")).value(), QStringLiteral("[]"));
    }

    void roundTripsCurrentTimeToTheMicrosecond()
    {
        auto store = std::make_shared<MemoryPreferencesStore>();
        SharedFolderLocalDatasourceImpl datasource(store);
        const SharedFolderRecord record(QStringLiteral("98765"), QStringLiteral("/now"),
                                        LocalDateTime::fromMicrosecondsSinceEpoch(1717171717123457));
        QCoro::waitFor(datasource.writeAll({record}));
        const auto read = datasource.readAll();
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().addedAt().microsecondsSinceEpoch(), 1717171717123457);
        QCOMPARE(read.first(), record);
    }

    void sortOption_data()
    {
        QTest::addColumn<QString>("stored"); // empty: absent
        QTest::addColumn<FolderSortOption>("expected");
        QTest::newRow("absent") << QString() << FolderSortOption::recentlyAdded;
        QTest::newRow("nameAz") << "nameAz" << FolderSortOption::nameAz;
        QTest::newRow("wrong case") << "NameAz" << FolderSortOption::recentlyAdded;
        // Known names map to their options. An absent name, a name in the wrong case or an unknown
        // name falls back to recentlyAdded.
        QTest::newRow("recentlyUpdated") << "recentlyUpdated" << FolderSortOption::recentlyUpdated;
        QTest::newRow("mostImages") << "mostImages" << FolderSortOption::mostImages;
        QTest::newRow("needsAttention") << "needsAttention" << FolderSortOption::needsAttention;
        QTest::newRow("unknown") << "biggest" << FolderSortOption::recentlyAdded;
    }

    void sortOption()
    {
        QFETCH(QString, stored);
        QFETCH(FolderSortOption, expected);
        auto store = std::make_shared<MemoryPreferencesStore>();
        SharedFolderLocalDatasourceImpl datasource(store);
        // A fresh store has no sort option.
        QCOMPARE(datasource.readSortOption(), std::nullopt);
        if (!stored.isEmpty()) {
            // writeSortOption stores the text unchecked, so even "biggest" is stored and read back
            // as written.
            QCoro::waitFor(datasource.writeSortOption(stored));
            QCOMPARE(store->getString(QStringLiteral("shared_folders_sort_v1")), stored);
            QCOMPARE(datasource.readSortOption(), stored);
        }
        // An absent name becomes an empty string, which maps to recentlyAdded.
        const FolderSortOption option = folderSortOptionFromName(datasource.readSortOption().value_or(QString()));
        QCOMPARE(option, expected);
        // The name round-trip is checked only for options other than the fallback, because
        // "NameAz" and "biggest" do not map back to their own names.
        if (!stored.isEmpty() && option != FolderSortOption::recentlyAdded)
            QCOMPARE(folderSortOptionName(option), stored);
    }
};

QTEST_GUILESS_MAIN(TestSharedFolderRecords)
#include "test_shared_folder_records.moc"
