/*
 * Exercises the whitelist and create-folder handlers of LocalApiEndpoints directly, with no
 * server, against a FakeLocalApiContext whose watch folders, whitelist and update counter the
 * tests read back after each call. init rebuilds a temporary tree before every test: a whitelisted
 * watch folder, a watch folder left off the whitelist, and a folder outside both. Each holds small
 * files whose byte sizes later show which file was copied. Replies are decoded into a status and
 * ordered JSON, so tests check key order as well as values. Coroutine handlers are run to
 * completion with QCoro::waitFor; the whitelist handlers return their reply directly.
 */
#include "endpoint_fixture.h"

#include <QtTest>

using namespace velmora;

class TestWhitelistCreateFolder : public QObject
{
    Q_OBJECT

private:
    // Handed to every new FakeLocalApiContext; it lives as long as the test object, so all tests
    // share one cache path.
    QTemporaryDir m_cacheDir;
    // One temporary folder for the whole object; init wipes and refills it before each test.
    QTemporaryDir m_tmp;
    std::unique_ptr<FakeLocalApiContext> m_context;
    QString m_shared;  // watch folder, whitelisted
    QString m_private; // watch folder, not whitelisted
    QString m_outside; // not shared

    // Builds a fresh LocalApiEndpoints over the current context for each call and blocks on the
    // createFolder coroutine until it finishes, so the test can inspect the files on disk straight
    // after.
    Reply create(const QString &body)
    {
        LocalApiEndpoints endpoints(*m_context);
        return decode(QCoro::waitFor(endpoints.createFolder(body)));
    }
    // Puts "path" first and "files" as an array of strings; an empty list still yields an empty
    // array rather than leaving the member out.
    static OrderedJson createBody(const QString &path, const QStringList &files)
    {
        OrderedJson j;
        j["path"] = path.toStdString();
        j["files"] = OrderedJson::array();
        for (const QString &f : files)
            j["files"].push_back(f.toStdString());
        return j;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_tmp.isValid());
        m_shared = m_tmp.path() + QStringLiteral("/Shared");
        m_private = m_tmp.path() + QStringLiteral("/Private");
        m_outside = m_tmp.path() + QStringLiteral("/Outside");
        // init runs before every test but m_tmp is made once, so this removes the previous test's
        // copies and blocker files; the temporary folder itself goes too, and the writes below
        // rebuild the tree from nothing.
        QDir(m_tmp.path()).removeRecursively();
        // a.jpg holds 4 bytes and b.jpg 6, so a later size or content check tells which source
        // reached the destination.
        writeFile(m_shared + QStringLiteral("/Day 1/a.jpg"), "aaaa");
        writeFile(m_shared + QStringLiteral("/Day 1/b.jpg"), "bbbbbb");
        writeFile(m_private + QStringLiteral("/c.jpg"), "cc");
        writeFile(m_outside + QStringLiteral("/secret.jpg"), "secret");
        // A new context for each test, so whitelist entries and update counts never carry over
        // from another test.
        m_context = std::make_unique<FakeLocalApiContext>(m_cacheDir.path());
        // Private is a watch folder but not whitelisted, and Outside is neither; the create-folder
        // tests use this split to show that copying needs only watch-folder membership, while a
        // url in the reply needs the whitelist.
        m_context->m_watchFolders = {m_shared, m_private};
        m_context->m_whitelist = {m_shared};
        // With a tunnel URL set, copies into the whitelisted folder get a url member; the tests
        // check only its path suffix.
        m_context->m_tunnelUrl = QStringLiteral("https://t.example.com");
    }

    // The same path added twice answers 200 with the same message both times, yet the list gains
    // it once and the update counter reaches only 1.
    void whitelistAddIsIdempotent()
    {
        LocalApiEndpoints endpoints(*m_context);
        for (int i = 0; i < 2; ++i) {
            const Reply r = decode(endpoints.addToWhitelist(QStringLiteral(R"({"path":"/x/y"})")));
            QCOMPARE(r.status, 200);
            QCOMPARE(keysOf(r.json), (QStringList{"success", "message"}));
            QCOMPARE(r.message(), QStringLiteral("Added to whitelist"));
        }
        QCOMPARE(m_context->m_whitelist, (QStringList{m_shared, "/x/y"}));
        QCOMPARE(m_context->m_whitelistUpdates, 1);
        // Exact text: another spelling of the same folder is a new entry.
        (void)endpoints.addToWhitelist(QStringLiteral(R"({"path":"/x/y/"})"));
        QCOMPARE(m_context->m_whitelistUpdates, 2);
        // A non-text member is taken in its text form.
        (void)endpoints.addToWhitelist(QStringLiteral(R"({"path":12345})"));
        QCOMPARE(m_context->m_whitelist.last(), QStringLiteral("12345"));
    }

    // Each row gives the stored list, the path to delete, the list expected afterwards and the
    // number of whitelist updates expected. Only the first matching entry goes, so
    // {"/a","/b","/a"} becomes {"/b","/a"}.
    void whitelistDelete_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("updates");
        QTest::newRow("first occurrence") << QStringList{"/a", "/b", "/a"} << "/a" << QStringList{"/b", "/a"} << 1;
        QTest::newRow("absent") << QStringList{"/a"} << "/b" << QStringList{"/a"} << 0;
        // "/a/" does not match "/a": entries are compared as exact text, with no path
        // normalisation.
        QTest::newRow("exact text only") << QStringList{"/a"} << "/a/" << QStringList{"/a"} << 0;
    }
    void whitelistDelete()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, path);
        QFETCH(QStringList, after);
        QFETCH(int, updates);
        m_context->m_whitelist = stored;
        LocalApiEndpoints endpoints(*m_context);
        const Reply r = decode(endpoints.deleteFromWhitelist(text(bodyWith("path", path))));
        // Every row answers 200 with the same message whether or not anything was removed, so only
        // the list and the counter tell the cases apart.
        QCOMPARE(r.status, 200);
        QVERIFY(r.success());
        QCOMPARE(r.message(), QStringLiteral("Removed from whitelist"));
        QCOMPARE(m_context->m_whitelist, after);
        QCOMPARE(m_context->m_whitelistUpdates, updates);
    }

    // A missing member and an explicit null are both treated as no path; the delete row carries an
    // unrelated member to show that only "path" counts.
    void whitelistPathMissing_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("body");
        QTest::newRow("add, no member") << false << QStringLiteral("{}");
        QTest::newRow("add, null") << false << QStringLiteral(R"({"path":null})");
        QTest::newRow("delete, no member") << true << QStringLiteral(R"({"files":[]})");
    }
    void whitelistPathMissing()
    {
        QFETCH(bool, remove);
        QFETCH(QString, body);
        LocalApiEndpoints endpoints(*m_context);
        const Reply r = decode(remove ? endpoints.deleteFromWhitelist(body) : endpoints.addToWhitelist(body));
        QCOMPARE(r.status, 400);
        QVERIFY(!r.success());
        QCOMPARE(r.message(), QStringLiteral("Path missing"));
        // A rejected request must leave the whitelist untouched.
        QCOMPARE(m_context->m_whitelistUpdates, 0);
    }

    // Listing returns the stored entries in order under data, with no message key; clearing
    // empties the list and counts as one update.
    void whitelistListAndClear()
    {
        LocalApiEndpoints endpoints(*m_context);
        m_context->m_whitelist = {"/a", "slug"};
        const Reply listed = decode(endpoints.listWhitelist());
        QCOMPARE(keysOf(listed.json), (QStringList{"success", "data"}));
        QCOMPARE(listed.data(), OrderedJson::array({"/a", "slug"}));

        const Reply cleared = decode(endpoints.clearWhitelist());
        QCOMPARE(cleared.status, 200);
        QCOMPARE(cleared.message(), QStringLiteral("Whitelist cleared"));
        QVERIFY(m_context->m_whitelist.isEmpty());
        QCOMPARE(m_context->m_whitelistUpdates, 1);
    }

    // One request mixes a valid file with four bad sources. The reply is still 200 and copies only
    // the valid file. errors holds one entry per bad source, in request order, as the source path,
    // a colon and the reason.
    void createFolderCopiesAndReportsPerSource()
    {
        const QString dest = m_shared + QStringLiteral("/Selected/Client A");
        const QString valid = m_shared + QStringLiteral("/Day 1/a.jpg");
        const QString outside = m_outside + QStringLiteral("/secret.jpg");
        const QString missing = m_shared + QStringLiteral("/Day 1/nope.jpg");
        // Begins under Shared but resolves into Outside, so it is refused like the plain outside
        // path.
        const QString traversal = m_shared + QStringLiteral("/../Outside/secret.jpg");
        // An existing directory is reported as File not found rather than copied.
        const QString folder = m_shared + QStringLiteral("/Day 1");
        const Reply r = create(text(createBody(dest, {valid, outside, missing, traversal, folder})));
        QCOMPARE(r.status, 200);
        QCOMPARE(keysOf(r.json), (QStringList{"success", "path", "copied", "errors"}));
        QCOMPARE(str(r.json["path"]), dest);
        QCOMPARE(r.json["copied"].size(), 1u);
        const OrderedJson &copied = r.json["copied"][0];
        QCOMPARE(keysOf(copied), (QStringList{"source", "destination", "name", "url"}));
        QCOMPARE(str(copied["source"]), valid);
        QCOMPARE(str(copied["destination"]), dest + QStringLiteral("/a.jpg"));
        QCOMPARE(str(copied["name"]), QStringLiteral("a.jpg"));
        // The url path is percent-encoded, so the space in "Client A" becomes %20; the host part
        // is not checked.
        QVERIFY(str(copied["url"]).endsWith(QStringLiteral("/Shared/Selected/Client%20A/a.jpg")));
        // Size 4 confirms that a.jpg's bytes arrived, not b.jpg's.
        QCOMPARE(QFile(dest + QStringLiteral("/a.jpg")).size(), 4);
        const QStringList errors{outside + QStringLiteral(": Access denied (not in watch folders)"),
                                 missing + QStringLiteral(": File not found"),
                                 traversal + QStringLiteral(": Access denied (not in watch folders)"),
                                 folder + QStringLiteral(": File not found")};
        OrderedJson expected = OrderedJson::array();
        for (const QString &e : errors)
            expected.push_back(e.toStdString());
        QCOMPARE(r.json["errors"], expected);
    }

    void createFolderWithoutUrlOrErrors()
    {
        // Into a shared but not whitelisted folder, replacing a file of the same name.
        const QString dest = m_private + QStringLiteral("/Pick");
        writeFile(dest + QStringLiteral("/b.jpg"), "old");
        const Reply r = create(text(createBody(dest, {m_shared + QStringLiteral("/Day 1/b.jpg")})));
        // With no failures, the errors key is left out entirely, and copies into a folder that is
        // not whitelisted carry no url key.
        QCOMPARE(keysOf(r.json), (QStringList{"success", "path", "copied"}));
        QCOMPARE(keysOf(r.json["copied"][0]), (QStringList{"source", "destination", "name"}));
        QFile copy(dest + QStringLiteral("/b.jpg"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // b.jpg's six bytes replaced the three-byte "old", so an existing file at the destination
        // is overwritten.
        QCOMPARE(copy.readAll(), QByteArray("bbbbbb"));
    }

    // A files member that is a string instead of an array is ignored. The destination folder is
    // still created, copied is an empty array and no errors key appears.
    void createFolderFilesNotAList()
    {
        const QString dest = m_shared + QStringLiteral("/Empty");
        const Reply r = create(QStringLiteral(R"({"path":"%1","files":"a.jpg"})").arg(dest));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["copied"], OrderedJson::array());
        QVERIFY(!r.json.contains("errors"));
        QVERIFY(QFileInfo(dest).isDir());
    }

    // Copying a file onto its own path is reported as an exception for that source, and the
    // original 4-byte file survives.
    void createFolderCopyOntoItselfKeepsFile()
    {
        const QString dest = m_shared + QStringLiteral("/Day 1");
        const Reply r = create(text(createBody(dest, {dest + QStringLiteral("/a.jpg")})));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["errors"].size(), 1u);
        QVERIFY(str(r.json["errors"][0]).startsWith(dest + QStringLiteral("/a.jpg: Exception: Cannot copy file")));
        QCOMPARE(QFile(dest + QStringLiteral("/a.jpg")).size(), 4);
    }

    // A missing or empty path gives 400. A destination outside the watch folders, one that climbs
    // out with "..", or a relative path gives 403 with a single shared message.
    void createFolderRefusesDestination_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString required = QStringLiteral("'path' is required");
        const QString denied = QStringLiteral("Access denied: Destination not in Watch Folders");
        QTest::newRow("no path") << QStringLiteral(R"({"files":[]})") << 400 << required;
        QTest::newRow("empty path") << QStringLiteral(R"({"path":""})") << 400 << required;
        QTest::newRow("outside") << text(bodyWith("path", m_outside + QStringLiteral("/New"))) << 403 << denied;
        QTest::newRow("traversal") << text(bodyWith("path", m_shared + QStringLiteral("/../Outside/New"))) << 403 << denied;
        QTest::newRow("relative") << text(bodyWith("path", QStringLiteral("Shared/New"))) << 403 << denied;
    }
    void createFolderRefusesDestination()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Reply r = create(body);
        QCOMPARE(r.status, status);
        QVERIFY(!r.success());
        QCOMPARE(r.message(), message);
        // A refused destination must not be created; the outside and traversal rows both aim at
        // this location.
        QVERIFY(!QFileInfo::exists(m_outside + QStringLiteral("/New")));
    }

    // A regular file named blocker sits where a parent folder is needed, so creating blocker/sub
    // fails. The handler answers 500 with an exception message rather than per-file errors.
    void createFolderDestinationNotCreatable()
    {
        writeFile(m_shared + QStringLiteral("/blocker"));
        const Reply r = create(text(createBody(m_shared + QStringLiteral("/blocker/sub"), {})));
        QCOMPARE(r.status, 500);
        QVERIFY(!r.success());
        QVERIFY(r.message().startsWith(QStringLiteral("Exception: Cannot create directory")));
    }

    // Crosses five endpoints with four unusable bodies. Empty and truncated text fail JSON
    // parsing, while a JSON array or string parses but is not an object, and each failure kind has
    // its own message prefix.
    void malformedBodies_data()
    {
        QTest::addColumn<int>("endpoint");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("prefix");
        const QString notJson = QStringLiteral("Exception: Request body is not valid JSON: ");
        const QString notObject = QStringLiteral("Exception: Request body is not a JSON object");
        // The index e picks the endpoint in malformedBodies' switch, so this order must match its
        // case labels.
        const char *names[] = {"files", "search", "whitelist add", "whitelist delete", "create-folder"};
        for (int e = 0; e < 5; ++e) {
            QTest::addRow("%s, empty", names[e]) << e << QString() << notJson;
            QTest::addRow("%s, garbage", names[e]) << e << QStringLiteral("{path:") << notJson;
            QTest::addRow("%s, list", names[e]) << e << QStringLiteral(R"(["path"])") << notObject;
            QTest::addRow("%s, string", names[e]) << e << QStringLiteral(R"("x")") << notObject;
        }
    }
    void malformedBodies()
    {
        QFETCH(int, endpoint);
        QFETCH(QString, body);
        QFETCH(QString, prefix);
        LocalApiEndpoints endpoints(*m_context);
        ApiReply reply;
        // listFiles, search and createFolder are coroutines and must be waited on; the whitelist
        // handlers return their reply directly.
        switch (endpoint) {
        case 0: reply = QCoro::waitFor(endpoints.listFiles(body)); break;
        case 1: reply = QCoro::waitFor(endpoints.search(body)); break;
        case 2: reply = endpoints.addToWhitelist(body); break;
        case 3: reply = endpoints.deleteFromWhitelist(body); break;
        default: reply = QCoro::waitFor(endpoints.createFolder(body)); break;
        }
        const Reply r = decode(reply);
        // Every malformed body gives a 500 carrying only success and message, and makes no
        // whitelist change.
        QCOMPARE(r.status, 500);
        QCOMPARE(keysOf(r.json), (QStringList{"success", "message"}));
        QVERIFY(!r.success());
        QVERIFY2(r.message().startsWith(prefix), qPrintable(r.message()));
        QCOMPARE(m_context->m_whitelistUpdates, 0);
    }
};

QTEST_GUILESS_MAIN(TestWhitelistCreateFolder)
#include "test_whitelist_create_folder.moc"
