/*
 * Qt Test suite for the folder listing and search endpoints and for the helpers they use: shared
 * folder ID parsing, public URL building and local time formatting. initTestCase builds one tree
 * under a temporary directory with three watch roots, two of them with shared IDs, plus hidden
 * entries, symlinks and folders that search must skip. It also pins the time zone so time strings
 * can be predicted. init gives every test a fresh fake context holding those roots and IDs; tests
 * then set the tunnel URL and whitelist and call the endpoint through list or search. Tests that
 * need their own tree create a separate temporary directory and context.
 */
#include "endpoint_fixture.h"

#include "features/tunnel/data/local_api/folder_listing.h"
#include "features/tunnel/data/local_api/public_url.h"
#include "features/tunnel/data/local_api/shared_folder_ids.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QtTest>

#include <ctime>

using namespace velmora;

class TestListingSearch : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QTemporaryDir m_cacheDir;
    std::unique_ptr<FakeLocalApiContext> m_context;
    QString m_wedding; // Ảnh cưới, ID 12345
    QString m_studio;  // Studio, ID 23456
    QString m_other;   // Khác, no ID

    // Joins a relative path onto the temporary root with '/'.
    QString p(const QString &relative) const { return m_tmp.path() + QLatin1Char('/') + relative; }

    // A new LocalApiEndpoints per call over the shared context; waitFor blocks until the coroutine
    // finishes.
    Reply list(const OrderedJson &body)
    {
        LocalApiEndpoints endpoints(*m_context);
        return decode(QCoro::waitFor(endpoints.listFiles(text(body))));
    }
    // Takes the context explicitly, so the depth and cap tests can search their own trees.
    Reply search(const OrderedJson &body, FakeLocalApiContext &context)
    {
        LocalApiEndpoints endpoints(context);
        return decode(QCoro::waitFor(endpoints.search(text(body))));
    }
    // Linear scan by name; returns nullptr when no entry has that name.
    static const OrderedJson *entryNamed(const OrderedJson &entries, const QString &name)
    {
        for (const auto &e : entries) {
            if (str(e["name"]) == name)
                return &e;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // "ICT-7" is a POSIX zone seven hours east of UTC, and tzset makes the C library reread
        // it. The epoch therefore formats as 07:00, as the isoLocalTime rows expect.
        qputenv("TZ", "ICT-7");
        tzset();
        QVERIFY(m_tmp.isValid());
        // Accented roots exercise percent-encoding in URLs and accent folding in search.
        m_wedding = p(QStringLiteral("Ảnh cưới"));
        m_studio = p(QStringLiteral("Studio"));
        m_other = p(QStringLiteral("Khác"));
        // Listing fixture.
        writeFile(m_wedding + QStringLiteral("/Cô dâu 1.JPG"), QByteArray(1234, 'x'));
        writeFile(m_wedding + QStringLiteral("/notes"), QByteArray(7, 'n'));
        writeFile(m_wedding + QStringLiteral("/.DS_Store"));
        makeDir(m_wedding + QStringLiteral("/.hidden"));
        // link.jpg resolves to the real image, while broken.jpg points at a missing target and
        // must be left out of listings.
        QVERIFY(QFile::link(m_wedding + QStringLiteral("/Cô dâu 1.JPG"), m_wedding + QStringLiteral("/link.jpg")));
        QVERIFY(QFile::link(m_wedding + QStringLiteral("/missing"), m_wedding + QStringLiteral("/broken.jpg")));
        // Search fixture.
        makeDir(m_wedding + QStringLiteral("/Day 1/anh chon"));
        makeDir(m_wedding + QStringLiteral("/node_modules/anh x"));
        makeDir(m_wedding + QStringLiteral("/.cache/anh y"));
        makeDir(m_studio + QStringLiteral("/ANH BIA"));
        makeDir(m_studio + QStringLiteral("/Library/anh z"));
        makeDir(m_studio + QStringLiteral("/System/anh s"));
        makeDir(m_studio + QStringLiteral("/Job 234"));
        writeFile(m_studio + QStringLiteral("/anh file.jpg"));
        makeDir(m_other);
    }

    void init()
    {
        // A fresh context per test keeps tunnel URL, whitelist and log changes from leaking
        // between tests; the cache directory is still shared.
        m_context = std::make_unique<FakeLocalApiContext>(m_cacheDir.path());
        m_context->m_watchFolders = {m_wedding, m_studio, m_other};
        // m_other is deliberately absent here, so it has no ID.
        m_context->m_sharedFoldersJson = QStringLiteral(R"([{"id":"12345","path":"%1"},{"id":"23456","path":"%2"}])")
                                             .arg(m_wedding, m_studio);
    }

    void sharedFolderIds_data()
    {
        QTest::addColumn<std::optional<QString>>("json");
        // pairs is a flat list alternating path then ID.
        QTest::addColumn<QStringList>("pairs");
        QTest::newRow("absent") << std::optional<QString>() << QStringList{};
        QTest::newRow("empty") << std::optional<QString>(QString()) << QStringList{};
        QTest::newRow("not json") << std::optional<QString>(QStringLiteral("{oops")) << QStringList{};
        QTest::newRow("not a list") << std::optional<QString>(QStringLiteral(R"({"id":"1","path":"/a"})")) << QStringList{};
        // Only the object with a string id and a path survives; the numeric id, the missing id and
        // the non-object items are dropped.
        QTest::newRow("mixed")
            << std::optional<QString>(QStringLiteral(R"([1,"x",{"id":10000,"path":"/n"},{"id":"11111","path":"/a"},{"path":"/b"}])"))
            << QStringList{QStringLiteral("/a"), QStringLiteral("11111")};
    }
    void sharedFolderIds()
    {
        QFETCH(std::optional<QString>, json);
        QFETCH(QStringList, pairs);
        const auto ids = SharedFolderIds::parse(json);
        QCOMPARE(ids.size(), pairs.size() / 2);
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            QCOMPARE(ids.value(pairs[i]), pairs[i + 1]);
    }

    void emptyPathListsWatchFoldersWithIds_data()
    {
        QTest::addColumn<QString>("body");
        // All three bodies mean "no path" and list the roots.
        QTest::newRow("empty object") << QStringLiteral("{}");
        QTest::newRow("empty path") << QStringLiteral(R"({"path":""})");
        QTest::newRow("null path") << QStringLiteral(R"({"path":null})");
    }
    void emptyPathListsWatchFoldersWithIds()
    {
        QFETCH(QString, body);
        LocalApiEndpoints endpoints(*m_context);
        const Reply r = decode(QCoro::waitFor(endpoints.listFiles(body)));
        QCOMPARE(r.status, 200);
        QCOMPARE(keysOf(r.json), (QStringList{"success", "data"}));
        QCOMPARE(r.data().size(), 3u);
        // The roots keep watch-folder order, and roots with a shared ID get "id" as the last
        // member; the third root has none.
        QCOMPARE(keysOf(r.data()[0]), (QStringList{"name", "path", "type", "id"}));
        QCOMPARE(str(r.data()[0]["name"]), QStringLiteral("Ảnh cưới"));
        QCOMPARE(str(r.data()[0]["id"]), QStringLiteral("12345"));
        QCOMPARE(str(r.data()[1]["path"]), m_studio);
        QCOMPARE(keysOf(r.data()[2]), (QStringList{"name", "path", "type"}));
    }

    void listingEntries()
    {
        // The doubled trailing slash must be trimmed, since the URL is expected to continue
        // straight into the encoded root path.
        m_context->m_tunnelUrl = QStringLiteral("https://t.example.com//");
        m_context->m_whitelist = {m_wedding};
        // notes gets this modification time, and its created_at is later checked against it in
        // local time with milliseconds.
        QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::LocalTime);
        QFile notes(m_wedding + QStringLiteral("/notes"));
        QVERIFY(notes.open(QIODevice::ReadWrite));
        QVERIFY(notes.setFileTime(stamp, QFileDevice::FileModificationTime));
        notes.close();

        const Reply r = list(bodyWith("path", m_wedding));
        QCOMPARE(r.status, 200);
        const OrderedJson &entries = r.data();
        // Hidden entries and the broken link are left out.
        QStringList names;
        for (const auto &e : entries)
            names.append(str(e["name"]));
        names.sort();
        // Sorted because entry order is not asserted. .DS_Store, .hidden and broken.jpg are
        // absent, but node_modules is still listed; only search skips it.
        QCOMPARE(names, (QStringList{"Cô dâu 1.JPG", "Day 1", "link.jpg", "node_modules", "notes"}));

        const OrderedJson *image = entryNamed(entries, QStringLiteral("Cô dâu 1.JPG"));
        QCOMPARE(keysOf(*image), (QStringList{"name", "type", "extension", "path", "size", "created_at", "url"}));
        QCOMPARE(str((*image)["type"]), QStringLiteral("image"));
        QCOMPARE(str((*image)["extension"]), QStringLiteral("jpg"));
        QCOMPARE((*image)["size"].get<int>(), 1234);
        QCOMPARE(str((*image)["path"]), m_wedding + QStringLiteral("/Cô dâu 1.JPG"));
        // The temporary root is encoded the same way with '/' kept, so the expected URL holds for
        // any temp path.
        const QString encodedRoot = QString::fromLatin1(QUrl::toPercentEncoding(m_tmp.path(), "/"));
        QCOMPARE(str((*image)["url"]), QStringLiteral("https://t.example.com") + encodedRoot
                                           + QStringLiteral("/%E1%BA%A2nh%20c%C6%B0%E1%BB%9Bi/C%C3%B4%20d%C3%A2u%201.JPG"));
        // Accepts either three or six fractional digits.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?$"))
                    .match(str((*image)["created_at"]))
                    .hasMatch());

        const OrderedJson *link = entryNamed(entries, QStringLiteral("link.jpg"));
        QCOMPARE((*link)["size"].get<int>(), 1234); // the target's size

        const OrderedJson *plain = entryNamed(entries, QStringLiteral("notes"));
        QCOMPARE(str((*plain)["type"]), QStringLiteral("file"));
        // A file without an extension gets an empty string, while a folder gets null.
        QCOMPARE(str((*plain)["extension"]), QString());
        QCOMPARE(str((*plain)["created_at"]), QStringLiteral("2024-05-06T07:08:09.123"));

        const OrderedJson *folder = entryNamed(entries, QStringLiteral("Day 1"));
        QCOMPARE(keysOf(*folder), (QStringList{"name", "type", "extension", "path", "size", "created_at", "url"}));
        QVERIFY((*folder)["extension"].is_null());
        QCOMPARE((*folder)["size"].get<int>(), 0);
        // Folder URLs end with a slash.
        QVERIFY(str((*folder)["url"]).endsWith(QStringLiteral("/Day%201/")));
    }

    void listingWithoutUrl_data()
    {
        QTest::addColumn<std::optional<QString>>("tunnelUrl");
        QTest::addColumn<QStringList>("whitelist");
        // Either the listed folder is not whitelisted or no tunnel URL exists; both must drop
        // every "url" member.
        QTest::newRow("not whitelisted") << std::optional<QString>(QStringLiteral("https://t")) << QStringList{m_studio};
        QTest::newRow("no tunnel url") << std::optional<QString>() << QStringList{m_wedding};
    }
    void listingWithoutUrl()
    {
        QFETCH(std::optional<QString>, tunnelUrl);
        QFETCH(QStringList, whitelist);
        m_context->m_tunnelUrl = tunnelUrl;
        m_context->m_whitelist = whitelist;
        const Reply r = list(bodyWith("path", m_wedding));
        QCOMPARE(r.status, 200);
        for (const auto &e : r.data())
            QVERIFY(!e.contains("url"));
    }

    void legacySlugMakesListingServable()
    {
        m_context->m_tunnelUrl = QStringLiteral("https://t");
        // The whitelist holds a bare lowercase name instead of a path, and listing Studio still
        // yields URLs.
        m_context->m_whitelist = {QStringLiteral("studio")};
        const Reply r = list(bodyWith("path", m_studio));
        QVERIFY(entryNamed(r.data(), QStringLiteral("anh file.jpg"))->contains("url"));
    }

    void listingResolvesUnderRootSpelling()
    {
        // Same folder, typed without accents and in another case: listed from the root's own form.
        const Reply r = list(bodyWith("path", p(QStringLiteral("ANH CUOI/Day 1"))));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.data().size(), 1u);
        // Day 1 holds only "anh chon", and the returned path uses the root's real spelling rather
        // than the typed one.
        QCOMPARE(str(r.data()[0]["path"]), m_wedding + QStringLiteral("/Day 1/anh chon"));
    }

    void listingErrors_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString denied = QStringLiteral("Access denied: Folder not found in Watch Folders");
        QTest::newRow("outside") << QStringLiteral("/etc") << 404 << denied;
        // Both ".." and "." segments are refused, even though these paths resolve to the Khác root
        // and to a real child of Studio.
        QTest::newRow("traversal") << m_studio + QStringLiteral("/../Khác") << 404 << denied;
        QTest::newRow("dot segment") << m_studio + QStringLiteral("/./Job 234") << 404 << denied;
        // The common parent of the roots is not itself a root, so it is denied.
        QTest::newRow("parent of a root") << m_tmp.path() << 404 << denied;
        // Paths inside a root that are missing or are files get the same 404 but a different
        // message.
        QTest::newRow("missing") << m_studio + QStringLiteral("/nope") << 404 << QStringLiteral("Directory not found");
        QTest::newRow("a file") << m_studio + QStringLiteral("/anh file.jpg") << 404 << QStringLiteral("Directory not found");
    }
    void listingErrors()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Reply r = list(bodyWith("path", path));
        QCOMPARE(r.status, status);
        // Error replies carry only success and message, with no data.
        QCOMPARE(keysOf(r.json), (QStringList{"success", "message"}));
        QVERIFY(!r.success());
        QCOMPARE(r.message(), message);
    }

    void listingWarmsServableImagesAfterReply()
    {
        // No tunnel URL is set in this test, yet warming is expected for the whitelisted folder.
        m_context->m_whitelist = {m_wedding};
        (void)list(bodyWith("path", m_wedding));
        // Only image entries are warmed: the JPG and the link to it, not notes. QTRY_COMPARE spins
        // the event loop because warming happens after the reply.
        const QSet<QString> expected{m_wedding + QStringLiteral("/Cô dâu 1.JPG"), m_wedding + QStringLiteral("/link.jpg")};
        QTRY_COMPARE(m_context->rendered(), expected);
    }

    void listingOfUnservableFolderWarmsNothing()
    {
        (void)list(bodyWith("path", m_wedding));
        // Lets any deferred work start before checking that nothing was queued for the folder that
        // is not whitelisted.
        QCoreApplication::processEvents();
        QVERIFY(!m_context->variantCache().isDraining());
        QCOMPARE(m_context->variantCache().pendingCount(), 0);
    }

    void publicUrl_data()
    {
        QTest::addColumn<QString>("tunnel");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("expected"); // empty: no URL
        // Space, '#', '?' and '=' are encoded, '(' ')' '!' '*' ''' '~' stay, and the tunnel's
        // trailing slash is not doubled.
        QTest::newRow("reserved characters") << "https://t/" << "/W/a #1?x=(2)!*'~.jpg" << false
                                             << "https://t/W/a%20%231%3Fx%3D(2)!*'~.jpg";
        // Backslashes become slashes, empty segments are dropped, and the folder flag adds a
        // trailing slash.
        QTest::newRow("backslashes and empty parts") << "https://t" << "\\W\\sub\\" << true << "https://t/W/sub/";
        QTest::newRow("outside whitelist") << "https://t" << "/X/a.jpg" << false << "";
        QTest::newRow("traversal") << "https://t" << "/W/../X/a.jpg" << false << "";
        QTest::newRow("empty tunnel url") << "" << "/W/a.jpg" << false << "";
    }
    void publicUrl()
    {
        QFETCH(QString, tunnel);
        QFETCH(QString, path);
        QFETCH(bool, folder);
        QFETCH(QString, expected);
        // Every row passes "/W" as both the whitelist entry and the root; an empty expected value
        // stands for nullopt.
        const auto url = PublicUrl::generate(tunnel, {QStringLiteral("/W")}, QStringLiteral("/W"), path, folder);
        QCOMPARE(url.value_or(QString()), expected);
    }

    void isoLocalTime_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("expected");
        // At UTC+7 the epoch is 07:00. 1234567 µs gives ".234567", and -1 rounds down to
        // 06:59:59.999999 instead of toward zero.
        QTest::newRow("epoch") << qint64(0) << QStringLiteral("1970-01-01T07:00:00.000");
        QTest::newRow("micros") << qint64(1234567) << QStringLiteral("1970-01-01T07:00:01.234567");
        QTest::newRow("before epoch") << qint64(-1) << QStringLiteral("1970-01-01T06:59:59.999999");
    }
    void isoLocalTime()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, expected);
        QCOMPARE(FolderListing::isoLocal(micros), expected);
    }

    void searchQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("paths");   // expected, in order
        QTest::addColumn<QList<bool>>("isRoot");
        const QString w = m_wedding, s = m_studio, o = m_other;
        // A whitespace-only query lists every root, sorted by folded name: "anh cuoi", "khac",
        // "studio".
        QTest::newRow("empty: roots by folded name") << QStringLiteral("  ") << QStringList{w, o, s}
                                                     << QList<bool>{true, true, true};
        QTest::newRow("plain id") << QStringLiteral("12345") << QStringList{w} << QList<bool>{true};
        // An ID may carry a '#' or an "ID" prefix and surrounding spaces.
        QTest::newRow("hash id") << QStringLiteral("#12345") << QStringList{w} << QList<bool>{true};
        QTest::newRow("id word") << QStringLiteral(" ID 23456 ") << QStringList{s} << QList<bool>{true};
        // An ID that no root has falls back to a name search, which matches nothing here.
        QTest::newRow("unknown id searches names") << QStringLiteral("99999") << QStringList{} << QList<bool>{};
        // "234" is part of both root IDs, so both roots come first, then the child whose name
        // contains it.
        QTest::newRow("partial id and name") << QStringLiteral("234") << QStringList{w, s, s + "/Job 234"}
                                             << QList<bool>{true, true, false};
        // Results of the first root come before Studio's, even though ANH BIA is shallower than
        // "Day 1/anh chon"; the file "anh file.jpg" and the decoy folders never appear.
        QTest::newRow("folded name, BFS, skipped dirs")
            << QStringLiteral("anh") << QStringList{w, w + "/Day 1/anh chon", s + "/ANH BIA"}
            << QList<bool>{true, false, false};
        QTest::newRow("accented query") << QStringLiteral("Ảnh Bìa") << QStringList{s + "/ANH BIA"} << QList<bool>{false};
        // Absolute queries return only an existing folder inside a root. Root case may differ, but
        // files, missing paths, outside paths and ".." return nothing.
        QTest::newRow("absolute child") << s + "/Job 234" << QStringList{s + "/Job 234"} << QList<bool>{false};
        QTest::newRow("absolute root other case") << p(QStringLiteral("studio/")) << QStringList{s} << QList<bool>{true};
        QTest::newRow("absolute missing") << s + "/nope" << QStringList{} << QList<bool>{};
        QTest::newRow("absolute file") << s + "/anh file.jpg" << QStringList{} << QList<bool>{};
        QTest::newRow("absolute outside") << QStringLiteral("/etc") << QStringList{} << QList<bool>{};
        QTest::newRow("absolute traversal") << s + "/../Khác" << QStringList{} << QList<bool>{};
    }
    void searchQueries()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, paths);
        QFETCH(QList<bool>, isRoot);
        const Reply r = search(bodyWith("path", query), *m_context);
        QCOMPARE(r.status, 200);
        QStringList got;
        for (const auto &e : r.data())
            got.append(str(e["path"]));
        QCOMPARE(got, paths);
        // is_root is checked position by position against the expected flags.
        for (qsizetype i = 0; i < paths.size(); ++i)
            QCOMPARE(r.data()[i]["is_root"].get<bool>(), isRoot[i]);
    }

    void searchEntryShapes()
    {
        const Reply r = search(bodyWith("path", QStringLiteral("234")), *m_context);
        QCOMPARE(keysOf(r.json), (QStringList{"success", "data"}));
        const OrderedJson &root = r.data()[0];
        // Root entries carry "id" and child entries carry "root_id", each in a fixed member order.
        QCOMPARE(keysOf(root), (QStringList{"path", "type", "name", "id", "is_root"}));
        QCOMPARE(str(root["name"]), QStringLiteral("Ảnh cưới"));
        QCOMPARE(str(root["type"]), QStringLiteral("folder"));
        const OrderedJson &child = r.data()[2];
        QCOMPARE(keysOf(child), (QStringList{"path", "type", "name", "is_root", "root_id"}));
        QCOMPARE(str(child["name"]), QStringLiteral("Job 234"));
        QCOMPARE(str(child["root_id"]), QStringLiteral("23456"));

        // Without a known ID the members are left out, not null.
        m_context->m_sharedFoldersJson = QStringLiteral("not json");
        const Reply bare = search(bodyWith("path", QStringLiteral("234")), *m_context);
        QCOMPARE(keysOf(bare.data()[0]), (QStringList{"path", "type", "name", "is_root"}));
    }

    void searchMissingQueryListsRoots()
    {
        LocalApiEndpoints endpoints(*m_context);
        // A body with no path behaves like an empty query and returns all three roots.
        const Reply r = decode(QCoro::waitFor(endpoints.search(QStringLiteral("{}"))));
        QCOMPARE(r.data().size(), 3u);
    }

    void searchDepthLimit()
    {
        // lvl1/lvl2/.../lvl11: folders at depth 10 are still matched, their children are never listed.
        QTemporaryDir tmp;
        QString path = tmp.path() + QStringLiteral("/Deep");
        for (int i = 1; i <= 11; ++i)
            path += QStringLiteral("/lvl%1").arg(i);
        makeDir(path);
        FakeLocalApiContext context(m_cacheDir.path());
        context.m_watchFolders = {tmp.path() + QStringLiteral("/Deep")};
        // The match is a case-insensitive substring, so "lvl10" also matches. lvl11 would match
        // too, so its absence shows the depth cut.
        const Reply r = search(bodyWith("path", QStringLiteral("LVL1")), context);
        QStringList names;
        for (const auto &e : r.data())
            names.append(str(e["name"]));
        QCOMPARE(names, (QStringList{"lvl1", "lvl10"}));
    }

    void searchCapsSubfoldersAtFifty()
    {
        QTemporaryDir tmp;
        // The root and all 60 children match "match"; each child also holds a matching grandchild.
        const QString root = tmp.path() + QStringLiteral("/match root");
        for (int i = 0; i < 60; ++i)
            makeDir(root + QStringLiteral("/match %1/match inner").arg(i));
        FakeLocalApiContext context(m_cacheDir.path());
        context.m_watchFolders = {root};
        const Reply r = search(bodyWith("path", QStringLiteral("match")), context);
        // 50 entries in all: the root plus 49 of the 60 direct children.
        QCOMPARE(r.data().size(), 50u);
        QVERIFY(r.data()[0]["is_root"].get<bool>());
        // Breadth first: every entry found is a direct child of the root.
        for (std::size_t i = 1; i < 50; ++i)
            QVERIFY(!str(r.data()[i]["path"]).endsWith(QStringLiteral("inner")));
    }

    void rootMatchesAreNotCapped()
    {
        QTemporaryDir tmp;
        FakeLocalApiContext context(m_cacheDir.path());
        for (int i = 0; i < 55; ++i) {
            context.m_watchFolders.append(tmp.path() + QStringLiteral("/shoot %1").arg(i));
            makeDir(context.m_watchFolders.last() + QStringLiteral("/shoot sub"));
        }
        const Reply r = search(bodyWith("path", QStringLiteral("shoot")), context);
        // Exactly 55 means every matching root is returned and none of the matching "shoot sub"
        // children.
        QCOMPARE(r.data().size(), 55u);
    }
};

// The event loop comes from QCoreApplication, which QTRY_COMPARE and the awaited coroutines need
// without a GUI.
QTEST_GUILESS_MAIN(TestListingSearch)
#include "test_listing_search.moc"
