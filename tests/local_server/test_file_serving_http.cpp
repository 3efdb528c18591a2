// File serving over loopback: public image paths, downloads by folder slug, validators and 304s,
// resized variants through the cache.
#include "server_fixture.h"

#include "core/media/image_variant_cache.h"
#include "features/tunnel/data/server/file_serving.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace fixture;
using namespace std::chrono_literals;

// Each test builds its own ServerFixture, so the server, preferences and cache are fresh every
// time. The key pair and the JPEG are made once and reused.
class TestFileServingHttp : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_keyDir;
    ServerFixture::Keys m_keys;
    QByteArray m_jpeg;

private Q_SLOTS:
    // A missing openssl fails here with its message; every test depends on these keys.
    void initTestCase()
    {
        QString error;
        m_keys = ServerFixture::generateKeys(m_keyDir.path(), &error);
        QVERIFY2(!m_keys.privatePem.isEmpty(), qPrintable(error));
        m_jpeg = testJpeg();
    }

    // A plain GET on the encoded absolute path of a whitelisted file returns the bytes unchanged,
    // with day-long caching and an open CORS header. The ETag is built from the file's
    // modification time in milliseconds and its size.
    void fullSizeImage()
    {
        ServerFixture fx(m_keys);
        const QString root = fx.shareFolder(m_jpeg);
        const QFileInfo info(root + QStringLiteral("/a.jpg"));
        const auto r = fx.send("GET", encodePath(root + QStringLiteral("/a.jpg")));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, m_jpeg);
        QCOMPARE(r.header("Content-Length").value_or(""), QByteArray::number(m_jpeg.size()));
        QCOMPARE(r.header("Content-Type").value_or(""), QByteArray("image/jpeg"));
        QCOMPARE(r.header("access-control-allow-origin").value_or(""), QByteArray("*"));
        QCOMPARE(r.header("cache-control").value_or(""), QByteArray("public, max-age=86400"));
        QCOMPARE(r.header("etag").value_or(""),
                 FileServing::fullSizeEtag(info.lastModified().toMSecsSinceEpoch(), info.size()).toUtf8());
        QCOMPARE(r.header("last-modified").value_or(""), FileServing::httpDate(info.lastModified()));
    }

    // Each If-None-Match form is tried against the full file and against a 700-wide variant. The
    // exact tag, its weak W/ form, a star, and a list containing the tag all give 304; a list
    // without the tag gives 200.
    void notModified_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("form"); // TAG stands for the current tag
        QTest::addColumn<int>("status");
        for (const QByteArray q : {QByteArray(), QByteArray("?w=700")}) {
            const char *kind = q.isEmpty() ? "full" : "variant";
            QTest::addRow("%s exact", kind) << q << QByteArray("TAG") << 304;
            QTest::addRow("%s weak", kind) << q << QByteArray("W/TAG") << 304;
            QTest::addRow("%s star", kind) << q << QByteArray("*") << 304;
            QTest::addRow("%s list", kind) << q << QByteArray("\"zzz\", TAG") << 304;
            QTest::addRow("%s stale", kind) << q << QByteArray("\"zzz\"") << 200;
        }
    }

    void notModified()
    {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, form);
        QFETCH(int, status);
        ServerFixture fx(m_keys);
        const QString root = fx.shareFolder(m_jpeg);
        const QByteArray target = encodePath(root + QStringLiteral("/a.jpg")) + query;
        // An unconditional request first fetches the current ETag, which then replaces TAG in the
        // form.
        const QByteArray tag = *fx.send("GET", target).header("etag");
        const auto r = fx.send("GET", target, {{"If-None-Match", QByteArray(form).replace("TAG", tag)}});
        QCOMPARE(r.status, status);
        // A 304 still carries the ETag, the CORS header and the same cache lifetime as a 200: one
        // day for full size, one hour for variants.
        QCOMPARE(r.header("etag").value_or(""), tag);
        QCOMPARE(r.header("access-control-allow-origin").value_or(""), QByteArray("*"));
        QCOMPARE(r.header("cache-control").value_or(""),
                 QByteArray(query.isEmpty() ? "public, max-age=86400" : "public, max-age=3600"));
        if (status == 304)
            QVERIFY(r.body.isEmpty());
    }

    // The asked width is raised to a fixed step: 1000 gives 1600, 481 gives 960 and 1 gives 480. A
    // width that is not a positive number serves the original file.
    void variantByWidth_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("width"); // 0: the full-size file
        QTest::newRow("w=1000") << QByteArray("?w=1000") << 1600;
        QTest::newRow("w=481") << QByteArray("?w=481") << 960;
        // w is found among other query parameters.
        QTest::newRow("w=1") << QByteArray("?x=2&w=1") << 480;
        QTest::newRow("w=abc") << QByteArray("?w=abc") << 0;
        QTest::newRow("w=0") << QByteArray("?w=0") << 0;
        QTest::newRow("w=-5") << QByteArray("?w=-5") << 0;
    }

    void variantByWidth()
    {
        QFETCH(QByteArray, query);
        QFETCH(int, width);
        ServerFixture fx(m_keys);
        const QString root = fx.shareFolder(m_jpeg);
        const QString file = root + QStringLiteral("/sub/b.jpg");
        const QFileInfo info(file);
        const auto r = fx.send("GET", encodePath(file) + query);
        QCOMPARE(r.status, 200);
        // Content-Length must match the body actually received, for variants as well as originals.
        QCOMPARE(r.header("Content-Length").value_or(""), QByteArray::number(r.body.size()));
        if (width == 0) {
            QCOMPARE(r.body, m_jpeg);
            QCOMPARE(r.header("cache-control").value_or(""), QByteArray("public, max-age=86400"));
            return;
        }
        QCOMPARE(jpegWidth(r.body), width);
        QCOMPARE(r.header("Content-Type").value_or(""), QByteArray("image/jpeg"));
        QCOMPARE(r.header("cache-control").value_or(""), QByteArray("public, max-age=3600"));
        // The variant ETag uses the same source key that names the cached file, built from the
        // source path, modification time and size.
        const QString key = ImageVariantCache::sourceKey(file, info.lastModified().toMSecsSinceEpoch(), info.size());
        QCOMPARE(r.header("etag").value_or(""), FileServing::variantEtag(key, width).toUtf8());
        QCOMPARE(r.header("last-modified").value_or(""), FileServing::httpDate(info.lastModified()));
        // Serving a variant leaves it in the cache under that key and width.
        QVERIFY(QFileInfo::exists(fx.cache->fileFor(key, width)));
    }

    // Backdates the cached variant by two days and requests it again. It expects the same bytes
    // and, within five seconds, a modification time newer than one day; QTRY polls, so the touch
    // may land after the reply.
    void agedVariantIsTouched()
    {
        ServerFixture fx(m_keys);
        const QString root = fx.shareFolder(m_jpeg);
        const QByteArray target = encodePath(root + QStringLiteral("/a.jpg")) + "?w=480";
        const auto first = fx.send("GET", target);
        QCOMPARE(first.status, 200);
        const QFileInfo source(root + QStringLiteral("/a.jpg"));
        const QString variant = fx.cache->fileFor(
            ImageVariantCache::sourceKey(source.filePath(), source.lastModified().toMSecsSinceEpoch(), source.size()), 480);
        QFile file(variant);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        file.close();
        const auto again = fx.send("GET", target);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body, first.body);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(variant).lastModified() > QDateTime::currentDateTime().addDays(-1), 5000);
    }

    // With a width asked for, a file that cannot be decoded still gets 200 with the original bytes
    // and full-size caching.
    void undecodableImageServedFullSize()
    {
        ServerFixture fx(m_keys);
        const QString root = fx.shareFolder(m_jpeg);
        const auto r = fx.send("GET", encodePath(root + QStringLiteral("/bad.jpg")) + "?w=480");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("not an image at all"));
        QCOMPARE(r.header("cache-control").value_or(""), QByteArray("public, max-age=86400"));
    }

    // The cache folder path is an existing regular file, so storing the variant fails; the reply
    // is a JSON 500 with success false and a message.
    void variantWriteFailureAnswers500()
    {
        QTemporaryDir dir;
        const QString blocked = dir.path() + QStringLiteral("/cache-is-a-file");
        QVERIFY(writeFile(blocked, "x"));
        ServerFixture fx(m_keys, {}, blocked);
        const QString root = fx.shareFolder(m_jpeg);
        const auto r = fx.send("GET", encodePath(root + QStringLiteral("/a.jpg")) + "?w=480");
        QCOMPARE(r.status, 500);
        QCOMPARE(r.header("Content-Type").value_or(""), QByteArray("application/json; charset=utf-8"));
        // toBool(true) makes a missing success member fail the comparison.
        QCOMPARE(jsonOf(r).value(QStringLiteral("success")).toBool(true), false);
        QVERIFY(!jsonOf(r).value(QStringLiteral("message")).toString().isEmpty());
    }

    // Folder matching tolerates different case, missing accents and decomposed Unicode. Dot
    // segments, encoded separators, backslashes and bad escapes, in any spelling, are all refused
    // with 404.
    void publicPathAccess_data()
    {
        QTest::addColumn<QString>("path"); // ROOT stands for the shared folder; PARENT for its parent
        QTest::addColumn<QByteArray>("raw"); // appended to the encoded path without encoding
        QTest::addColumn<int>("status");
        QTest::newRow("shared image") << QStringLiteral("ROOT/a.jpg") << QByteArray() << 200;
        QTest::newRow("mixed case") << QStringLiteral("PARENT/ẢNH CƯỚI/a.jpg") << QByteArray() << 200;
        QTest::newRow("no accents") << QStringLiteral("PARENT/anh cuoi/sub/b.jpg") << QByteArray() << 200;
        QTest::newRow("decomposed accents") << QStringLiteral("PARENT/A\u0309nh cu\u031Bo\u0301i/a.jpg") << QByteArray() << 200;
        QTest::newRow("missing file") << QStringLiteral("ROOT/none.jpg") << QByteArray() << 404;
        QTest::newRow("not an image") << QStringLiteral("ROOT/notes.txt") << QByteArray() << 404;
        // Raw suffixes skip encoding, so the server sees these exact bytes.
        QTest::newRow("dot dot inside") << QStringLiteral("ROOT/sub") << QByteArray("/../a.jpg") << 404;
        QTest::newRow("encoded dot dot") << QStringLiteral("ROOT/sub") << QByteArray("/%2e%2E/a.jpg") << 404;
        QTest::newRow("encoded slash dot dot") << QStringLiteral("ROOT/sub") << QByteArray("%2F..%2Fa.jpg") << 404;
        QTest::newRow("backslashes") << QStringLiteral("ROOT/sub") << QByteArray("%5C..%5Ca.jpg") << 404;
        QTest::newRow("dot segment") << QStringLiteral("ROOT") << QByteArray("/./a.jpg") << 404;
        QTest::newRow("escape upwards") << QStringLiteral("ROOT") << QByteArray("/../../etc/x.jpg") << 404;
        QTest::newRow("bad escape") << QStringLiteral("ROOT") << QByteArray("/%zz.jpg") << 404;
    }

    void publicPathAccess()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, raw);
        QFETCH(int, status);
        ServerFixture fx(m_keys);
        const QString root = fx.shareFolder(m_jpeg);
        path.replace(QStringLiteral("ROOT"), root).replace(QStringLiteral("PARENT"), fx.root());
        const auto r = fx.send("GET", encodePath(path) + raw);
        QCOMPARE(r.status, status);
        // Only the missing file answers in plain text; every other refusal gets the same JSON body
        // as an unknown endpoint.
        if (status == 200)
            QCOMPARE(r.body, m_jpeg);
        else if (path.endsWith(QLatin1String("none.jpg")))
            QCOMPARE(r.body, QByteArray("File not found"));
        else
            QCOMPARE(r.body, QByteArray(R"({"success":false,"message":"Endpoint not found or Access Denied"})"));
    }

    // The same URL gives 404 while the whitelist is empty and 200 once it holds the folder's slug
    // instead of its path, with no restart between.
    void publicPathNeedsWhitelist()
    {
        ServerFixture fx(m_keys);
        const QString root = fx.shareFolder(m_jpeg, false);
        const QByteArray target = encodePath(root + QStringLiteral("/a.jpg"));
        QCOMPARE(fx.send("GET", target).status, 404);
        fx.prefs.setStringList(QStringLiteral("whitelist"), {QStringLiteral("_nh_c__i")}); // legacy slug of "Ảnh cưới"
        QCOMPARE(fx.send("GET", target).status, 200);
    }

    // Downloads under /file/ name a folder by slug and then a relative path. A non-numeric w is
    // ignored, an encoded slash in the name acts as a separator, and non-image files are served
    // too. Absolute or dot-dot paths, even encoded, give 400 Invalid path; an unknown slug gives
    // 404, and a known but unwhitelisted slug gives 403.
    void download_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("whitelisted");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // empty: the image
        const QByteArray invalid = R"({"success":false,"message":"Invalid path"})";
        QTest::newRow("slug and sub path") << QByteArray("/file/_nh_c__i/sub/b.jpg?w=abc") << true << 200 << QByteArray();
        QTest::newRow("encoded name") << QByteArray("/file/_nh_c__i/sub%2Fb.jpg") << true << 200 << QByteArray();
        QTest::newRow("text file") << QByteArray("/file/_nh_c__i/notes.txt") << true << 200 << QByteArray("hello");
        QTest::newRow("missing") << QByteArray("/file/_nh_c__i/x.jpg") << true << 404 << QByteArray("File not found");
        QTest::newRow("no parts") << QByteArray("/file/") << true << 400 << invalid;
        QTest::newRow("encoded absolute") << QByteArray("/file/_nh_c__i/%2Fetc%2Fpasswd") << true << 400 << invalid;
        QTest::newRow("dot dot") << QByteArray("/file/_nh_c__i/sub/../a.jpg") << true << 400 << invalid;
        QTest::newRow("encoded dot dot") << QByteArray("/file/_nh_c__i/%2E%2E/x") << true << 400 << invalid;
        QTest::newRow("unknown slug") << QByteArray("/file/nothing/a.jpg") << true << 404
                                      << QByteArray(R"({"success":false,"message":"Folder mapping not found"})");
        QTest::newRow("not whitelisted") << QByteArray("/file/_nh_c__i/a.jpg") << false << 403
                                         << QByteArray(R"({"success":false,"message":"Access denied: Folder not whitelisted"})");
    }

    void download()
    {
        QFETCH(QByteArray, target);
        QFETCH(bool, whitelisted);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ServerFixture fx(m_keys);
        fx.shareFolder(m_jpeg, whitelisted);
        const auto r = fx.send("GET", target);
        QCOMPARE(r.status, status);
        // An empty expected body stands for the original JPEG.
        QCOMPARE(r.body, body.isEmpty() ? m_jpeg : body);
        if (status == 200 && body.isEmpty())
            QCOMPARE(r.header("access-control-allow-origin").value_or(""), QByteArray("*"));
    }

    // A variant reached through a slug URL is resized to the asked width and revalidates to 304
    // with its own ETag.
    void downloadVariantAndRevalidation()
    {
        ServerFixture fx(m_keys);
        fx.shareFolder(m_jpeg);
        const auto r = fx.send("GET", "/file/_nh_c__i/a.jpg?w=960");
        QCOMPARE(r.status, 200);
        QCOMPARE(jpegWidth(r.body), 960);
        const auto again = fx.send("GET", "/file/_nh_c__i/a.jpg?w=960", {{"If-None-Match", *r.header("etag")}});
        QCOMPARE(again.status, 304);
    }
};

QTEST_GUILESS_MAIN(TestFileServingHttp)
#include "test_file_serving_http.moc"
