// The local server end to end over loopback: construction side effects, signature choice and log
// lines, rate limit, routing table, body checks and file serving (public image paths, downloads,
// validators, variants).
#include "server_fixture.h"

#include "core/media/variant_renderer.h"
#include "features/tunnel/data/server/file_serving.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <vips/vips8>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

QByteArray encodePath(const QString &path)
{
    return QUrl::toPercentEncoding(path, "/");
}

QJsonObject jsonOf(const rawhttp::Response &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestLocalServer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_keyDir;
    ServerFixture::Keys m_keys;
    QByteArray m_jpeg;

    // <tmp>/Ảnh cưới/{a.jpg, bad.jpg, notes.txt, sub/b.jpg} shared and whitelisted.
    static QString shareFolder(ServerFixture &fx, const QByteArray &jpeg, bool whitelist = true)
    {
        const QString root = fx.root() + QStringLiteral("/Ảnh cưới");
        QDir().mkpath(root + QStringLiteral("/sub"));
        writeFile(root + QStringLiteral("/a.jpg"), jpeg);
        writeFile(root + QStringLiteral("/sub/b.jpg"), jpeg);
        writeFile(root + QStringLiteral("/bad.jpg"), QByteArray("not an image at all"));
        writeFile(root + QStringLiteral("/notes.txt"), QByteArray("hello"));
        fx.prefs.setStringList(QStringLiteral("watch_folders"), {root});
        fx.prefs.setStringList(QStringLiteral("whitelist"), whitelist ? QStringList{root} : QStringList{});
        return root;
    }

    static int jpegWidth(const QByteArray &bytes)
    {
        return vips::VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "").width();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_keys = ServerFixture::generateKeys(m_keyDir.path(), &error);
        QVERIFY2(!m_keys.privatePem.isEmpty(), qPrintable(error));
        VariantRenderer::ensureInitialised();
        void *buffer = nullptr;
        size_t length = 0;
        vips::VImage::black(2000, 1000).write_to_buffer(".jpg", &buffer, &length);
        m_jpeg = QByteArray(static_cast<const char *>(buffer), qsizetype(length));
        g_free(buffer);
    }

    void constructionAndStartLogs()
    {
        LocalApiSettings settings;
        settings.configLoadLog = {QStringLiteral("APP_CONFIG: loaded bundled key"), QStringLiteral("APP_CONFIG: done")};
        ServerFixture fx(m_keys, settings);
        const QStringList logs = fx.tunnel.logs();
        QCOMPARE(logs.mid(0, 7),
                 (QStringList{QStringLiteral("SYSTEM: APP_CONFIG: loaded bundled key"), QStringLiteral("SYSTEM: APP_CONFIG: done"),
                              QStringLiteral("SYSTEM: Current Public Key length: %1").arg(m_keys.publicPem.size()),
                              QStringLiteral("SYSTEM: Stopping existing local server..."),
                              QStringLiteral("SYSTEM: Starting local server on loopback IPv4..."),
                              QStringLiteral("SYSTEM: Local server started on port %1").arg(fx.port())}));
        const int first = fx.port();
        fx.restart();
        QVERIFY(fx.port() != first);
        QCOMPARE(fx.send("GET", "/healthcheck").status, 200);
        QCOMPARE(rawhttp::exchange(quint16(first), rawhttp::request("GET", "/healthcheck"), 2000).received, false);
        fx.server->stopServer();
        QVERIFY(!fx.server->isServerRunning());
        fx.server->stopServer(); // nothing running: nothing happens
    }

    void tunnelStatusStoresPublicUrl()
    {
        ServerFixture fx(m_keys);
        fx.tunnel.publish(TunnelStatus{QStringLiteral("https://a.trycloudflare.com"), 8080, false});
        QVERIFY(!fx.prefs.contains(QStringLiteral("main_tunnel_url")));
        fx.tunnel.publish(TunnelStatus{std::nullopt, 8080, true});
        QVERIFY(!fx.prefs.contains(QStringLiteral("main_tunnel_url")));
        fx.tunnel.publish(TunnelStatus{QStringLiteral("https://b.trycloudflare.com"), 8080, true});
        QCOMPARE(fx.prefs.getString(QStringLiteral("main_tunnel_url")).value_or(""), QStringLiteral("https://b.trycloudflare.com"));
        QCOMPARE(fx.server->mainTunnelUrl().value_or(""), QStringLiteral("https://b.trycloudflare.com"));
    }

    void routing_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const QByteArray unauthorized = R"({"success":false,"message":"Unauthorized: Missing or invalid signature"})";
        const QByteArray notAllowed = R"({"success":false,"message":"Method not allowed"})";
        QTest::newRow("healthcheck") << QByteArray("GET") << QByteArray("/healthcheck") << false << 200
                                     << QByteArray(R"({"status":"ok","version":"1.4.2","platform":"macos"})");
        QTest::newRow("healthcheck POST") << QByteArray("POST") << QByteArray("/healthcheck") << true << 405 << notAllowed;
        QTest::newRow("verify signed") << QByteArray("POST") << QByteArray("/api/v1/auth/verify") << true << 200
                                       << QByteArray(R"({"success":true,"authorized":true,"message":"Authorized"})");
        QTest::newRow("verify unsigned") << QByteArray("POST") << QByteArray("/api/v1/auth/verify") << false << 200
                                         << QByteArray(R"({"success":false,"authorized":false,"message":"Unauthorized"})");
        QTest::newRow("verify GET") << QByteArray("GET") << QByteArray("/api/v1/auth/verify") << true << 405 << notAllowed;
        QTest::newRow("callback") << QByteArray("POST") << QByteArray("/api/v1/auth/callback") << false << 400
                                  << QByteArray(R"({"success":false,"message":"Handled via deep link"})");
        QTest::newRow("sign") << QByteArray("POST") << QByteArray("/api/v1/auth/sign") << false << 200
                              << QByteArray(R"({"success":true,"message":"Sign request received"})");
        QTest::newRow("status") << QByteArray("GET") << QByteArray("/api/v1/status?x=1") << false << 200
                                << QByteArray(R"({"success":true,"status":"online"})");
        QTest::newRow("status POST") << QByteArray("POST") << QByteArray("/api/v1/status") << false << 405 << notAllowed;
        const char *postOnly[] = {"/api/v1/files", "/api/v1/search", "/api/v1/whitelist", "/api/v1/create-folder"};
        for (const char *p : postOnly) {
            QTest::addRow("%s unsigned", p) << QByteArray("POST") << QByteArray(p) << false << 401 << unauthorized;
            QTest::addRow("%s GET", p) << QByteArray("GET") << QByteArray(p) << true << 405 << notAllowed;
        }
        QTest::newRow("whitelist list unsigned") << QByteArray("GET") << QByteArray("/api/v1/whitelist/list") << false << 401
                                                 << unauthorized;
        QTest::newRow("whitelist list signed POST") << QByteArray("POST") << QByteArray("/api/v1/whitelist/list") << true
                                                    << 405 << notAllowed;
        QTest::newRow("whitelist list") << QByteArray("GET") << QByteArray("/api/v1/whitelist/list") << true << 200
                                        << QByteArray(R"({"success":true,"data":["/w"]})");
        for (const char *p : {"/api/v1/whitelist/delete", "/api/v1/whitelist/clear"}) {
            QTest::addRow("%s unsigned DELETE", p) << QByteArray("DELETE") << QByteArray(p) << false << 401 << unauthorized;
            QTest::addRow("%s GET", p) << QByteArray("GET") << QByteArray(p) << true << 405 << notAllowed;
        }
        QTest::newRow("unknown api GET") << QByteArray("GET") << QByteArray("/api/v1/nothing") << true << 404
                                         << QByteArray(R"({"success":false,"message":"Endpoint not found or Access Denied"})");
        QTest::newRow("unknown api PUT") << QByteArray("PUT") << QByteArray("/api/v1/nothing") << true << 404
                                         << QByteArray(R"({"success":false,"message":"Endpoint not found"})");
        QTest::newRow("download POST") << QByteArray("POST") << QByteArray("/file/x/a.jpg") << false << 405 << notAllowed;
        QTest::newRow("trailing slash is another path") << QByteArray("GET") << QByteArray("/healthcheck/") << false << 404
                                                        << QByteArray(R"({"success":false,"message":"Endpoint not found or Access Denied"})");
    }

    void routing()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(bool, sign);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LocalApiSettings settings;
        settings.appVersion = QStringLiteral("1.4.2");
        ServerFixture fx(m_keys, settings);
        fx.prefs.setStringList(QStringLiteral("whitelist"), {QStringLiteral("/w")});
        const QByteArray requestBody = method == "GET" ? QByteArray() : QByteArray("{}");
        const auto r = sign ? fx.sendSigned(method, path, requestBody) : fx.send(method, path, {}, requestBody);
        QCOMPARE(r.status, status);
        QCOMPARE(r.body, body);
        QCOMPARE(r.header("Content-Type").value_or(""), QByteArray("application/json; charset=utf-8"));
    }

    void healthcheckWithoutVersion()
    {
        ServerFixture fx(m_keys);
        QCOMPARE(jsonOf(fx.send("GET", "/healthcheck")).value(QStringLiteral("version")).toString(), QStringLiteral("0.0.0"));
    }

    void endpointsAreReached()
    {
        ServerFixture fx(m_keys);
        const QString root = shareFolder(fx, m_jpeg);
        QSignalSpy changes(fx.server.get(), &LocalApiDatasource::configChanged);
        const auto listed = fx.sendSigned("POST", "/api/v1/files", "{}");
        QCOMPARE(listed.status, 200);
        QCOMPARE(jsonOf(listed).value(QStringLiteral("data")).toArray().size(), 1);
        const auto found = fx.sendSigned("POST", "/api/v1/search", R"({"path":"anh"})");
        QCOMPARE(found.status, 200);
        QVERIFY(jsonOf(found).value(QStringLiteral("success")).toBool());
        QCOMPARE(jsonOf(fx.sendSigned("POST", "/api/v1/whitelist", R"({"path":"/extra"})")).value(QStringLiteral("message")).toString(),
                 QStringLiteral("Added to whitelist"));
        QCOMPARE(fx.server->whitelist(), (QStringList{root, QStringLiteral("/extra")}));
        QCOMPARE(jsonOf(fx.sendSigned("POST", "/api/v1/whitelist/delete", R"({"path":"/extra"})")).value(QStringLiteral("message")).toString(),
                 QStringLiteral("Removed from whitelist"));
        const QString dest = root + QStringLiteral("/out");
        const QByteArray createBody = QJsonDocument(QJsonObject{{QStringLiteral("path"), dest},
                                                                {QStringLiteral("files"), QJsonArray{root + QStringLiteral("/a.jpg")}}})
                                          .toJson(QJsonDocument::Compact);
        const auto created = fx.sendSigned("POST", "/api/v1/create-folder", createBody);
        QCOMPARE(created.status, 200);
        QVERIFY(QFileInfo::exists(dest + QStringLiteral("/a.jpg")));
        QCOMPARE(changes.size(), 2);
    }

    void whitelistClearEmitsOneChange()
    {
        ServerFixture fx(m_keys);
        fx.prefs.setStringList(QStringLiteral("watch_folders"), {QStringLiteral("/w")});
        fx.prefs.setStringList(QStringLiteral("whitelist"), {QStringLiteral("/a"), QStringLiteral("/b")});
        QSignalSpy changes(fx.server.get(), &LocalApiDatasource::configChanged);
        const auto r = fx.sendSigned("DELETE", "/api/v1/whitelist/clear");
        QCOMPARE(r.body, QByteArray(R"({"success":true,"message":"Whitelist cleared"})"));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).value<TunnelConfig>(), (TunnelConfig{{}, {QStringLiteral("/w")}}));
        QCOMPARE(fx.server->getConfig().whitelist, QStringList());
    }

    void signatureChoice_data()
    {
        QTest::addColumn<QList<QByteArray>>("values"); // "good" stands for the real signature
        QTest::addColumn<bool>("authorized");
        QTest::newRow("real then placeholder") << QList<QByteArray>{"good", "{{authToken}}"} << true;
        QTest::newRow("placeholder only") << QList<QByteArray>{"{{authToken}}"} << false;
        QTest::newRow("forged then real") << QList<QByteArray>{"Zm9yZ2Vk", "good"} << true;
        QTest::newRow("real then forged") << QList<QByteArray>{"good", "Zm9yZ2Vk"} << false;
        QTest::newRow("real then empty") << QList<QByteArray>{"good", ""} << true;
        QTest::newRow("none") << QList<QByteArray>{} << false;
    }

    void signatureChoice()
    {
        QFETCH(QList<QByteArray>, values);
        QFETCH(bool, authorized);
        ServerFixture fx(m_keys);
        const QByteArray body = R"({"path":""})";
        rawhttp::Headers headers;
        for (const QByteArray &v : values)
            headers.append({"X-Signature", v == "good" ? fx.sign(body) : v});
        const auto r = fx.send("POST", "/api/v1/auth/verify", headers, body);
        QCOMPARE(jsonOf(r).value(QStringLiteral("authorized")).toBool(), authorized);
    }

    void signatureLogLines()
    {
        ServerFixture fx(m_keys);
        const QByteArray body = "{}";
        const QByteArray sig = fx.sign(body);
        fx.tunnel.clearLogs();
        fx.send("POST", "/api/v1/files", {}, body);
        fx.send("GET", "/healthcheck");
        fx.send("POST", "/api/v1/auth/verify", {{"X-Signature", sig}}, body);
        fx.send("POST", "/api/v1/auth/verify", {{"X-Signature", sig}}, "{ }");
        const QString sample = QString(m_keys.publicPem).remove(QLatin1Char('\n')).left(50);
        QCOMPARE(fx.tunnel.logs(),
                 (QStringList{QStringLiteral("AUTH: No signature provided for request path: /api/v1/files"),
                              QStringLiteral("AUTH: Verifying signature... Length: %1, Authorized: true, keySource: bundled/Velmora-SPKI, PublicKey sample: %2")
                                  .arg(sig.size()).arg(sample),
                              QStringLiteral("AUTH: Verifying signature... Length: %1, Authorized: false, keySource: bundled/Velmora-SPKI, PublicKey sample: %2")
                                  .arg(sig.size()).arg(sample)}));
    }

    void emptyPublicKey()
    {
        LocalApiSettings settings;
        settings.publicKey = QStringLiteral("");
        ServerFixture fx(m_keys, settings);
        QVERIFY(fx.tunnel.logs().contains(QStringLiteral("SYSTEM: Current Public Key length: 0")));
        fx.tunnel.clearLogs();
        const auto r = fx.sendSigned("POST", "/api/v1/whitelist", R"({"path":"/x"})");
        QCOMPARE(r.status, 401);
        QCOMPARE(fx.tunnel.logs(), QStringList{QStringLiteral("AUTH ERROR: Public key is empty!")});
    }

    void rateLimitPerPath()
    {
        auto now = std::chrono::steady_clock::time_point{} + 1h;
        LocalApiSettings settings;
        settings.clock = [&now] { return now; };
        ServerFixture fx(m_keys, settings);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(fx.send("GET", "/healthcheck?n=" + QByteArray::number(i)).status, 200);
        const auto limited = fx.send("GET", "/healthcheck");
        QCOMPARE(limited.status, 429);
        QCOMPARE(limited.body, QByteArray(R"j({"success":false,"message":"Too Many Requests (Limit: 50/s)"})j"));
        QCOMPARE(fx.send("GET", "/api/v1/status").status, 200);
        QCOMPARE(fx.send("POST", "/healthcheck").status, 429); // before routing, whatever the method
        now += 1001ms;
        QCOMPARE(fx.send("GET", "/healthcheck").status, 200);
    }

    void badBodies()
    {
        ServerFixture fx(m_keys);
        fx.prefs.setStringList(QStringLiteral("whitelist"), {QStringLiteral("/keep")});
        QSignalSpy changes(fx.server.get(), &LocalApiDatasource::configChanged);
        fx.tunnel.clearLogs();
        const QByteArray invalid("{\"path\":\"\xC3\x28\"}");
        const auto r = fx.sendSigned("POST", "/api/v1/whitelist/clear", invalid);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.body, QByteArray(R"({"success":false,"message":"Invalid request body encoding"})"));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(fx.server->whitelist(), QStringList{QStringLiteral("/keep")});
        QCOMPARE(fx.tunnel.logs(), QStringList());

        const auto big = fx.send("POST", "/api/v1/files", {}, QByteArray(1024 * 1024 + 1, ' '));
        QCOMPARE(big.status, 413);
        QCOMPARE(jsonOf(big).value(QStringLiteral("success")).toBool(true), false);
    }

    void fullSizeImage()
    {
        ServerFixture fx(m_keys);
        const QString root = shareFolder(fx, m_jpeg);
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
        const QString root = shareFolder(fx, m_jpeg);
        const QByteArray target = encodePath(root + QStringLiteral("/a.jpg")) + query;
        const QByteArray tag = *fx.send("GET", target).header("etag");
        const auto r = fx.send("GET", target, {{"If-None-Match", QByteArray(form).replace("TAG", tag)}});
        QCOMPARE(r.status, status);
        QCOMPARE(r.header("etag").value_or(""), tag);
        QCOMPARE(r.header("access-control-allow-origin").value_or(""), QByteArray("*"));
        QCOMPARE(r.header("cache-control").value_or(""),
                 QByteArray(query.isEmpty() ? "public, max-age=86400" : "public, max-age=3600"));
        if (status == 304)
            QVERIFY(r.body.isEmpty());
    }

    void variantByWidth_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("width"); // 0: the full-size file
        QTest::newRow("w=1000") << QByteArray("?w=1000") << 1600;
        QTest::newRow("w=481") << QByteArray("?w=481") << 960;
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
        const QString root = shareFolder(fx, m_jpeg);
        const QString file = root + QStringLiteral("/sub/b.jpg");
        const QFileInfo info(file);
        const auto r = fx.send("GET", encodePath(file) + query);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("Content-Length").value_or(""), QByteArray::number(r.body.size()));
        if (width == 0) {
            QCOMPARE(r.body, m_jpeg);
            QCOMPARE(r.header("cache-control").value_or(""), QByteArray("public, max-age=86400"));
            return;
        }
        QCOMPARE(jpegWidth(r.body), width);
        QCOMPARE(r.header("Content-Type").value_or(""), QByteArray("image/jpeg"));
        QCOMPARE(r.header("cache-control").value_or(""), QByteArray("public, max-age=3600"));
        const QString key = ImageVariantCache::sourceKey(file, info.lastModified().toMSecsSinceEpoch(), info.size());
        QCOMPARE(r.header("etag").value_or(""), FileServing::variantEtag(key, width).toUtf8());
        QCOMPARE(r.header("last-modified").value_or(""), FileServing::httpDate(info.lastModified()));
        QVERIFY(QFileInfo::exists(fx.cache->fileFor(key, width)));
    }

    void agedVariantIsTouched()
    {
        ServerFixture fx(m_keys);
        const QString root = shareFolder(fx, m_jpeg);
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

    void undecodableImageServedFullSize()
    {
        ServerFixture fx(m_keys);
        const QString root = shareFolder(fx, m_jpeg);
        const auto r = fx.send("GET", encodePath(root + QStringLiteral("/bad.jpg")) + "?w=480");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("not an image at all"));
        QCOMPARE(r.header("cache-control").value_or(""), QByteArray("public, max-age=86400"));
    }

    void variantWriteFailureAnswers500()
    {
        QTemporaryDir dir;
        const QString blocked = dir.path() + QStringLiteral("/cache-is-a-file");
        QVERIFY(writeFile(blocked, "x"));
        ServerFixture fx(m_keys, {}, blocked);
        const QString root = shareFolder(fx, m_jpeg);
        const auto r = fx.send("GET", encodePath(root + QStringLiteral("/a.jpg")) + "?w=480");
        QCOMPARE(r.status, 500);
        QCOMPARE(r.header("Content-Type").value_or(""), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(jsonOf(r).value(QStringLiteral("success")).toBool(true), false);
        QVERIFY(!jsonOf(r).value(QStringLiteral("message")).toString().isEmpty());
    }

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
        const QString root = shareFolder(fx, m_jpeg);
        path.replace(QStringLiteral("ROOT"), root).replace(QStringLiteral("PARENT"), fx.root());
        const auto r = fx.send("GET", encodePath(path) + raw);
        QCOMPARE(r.status, status);
        if (status == 200)
            QCOMPARE(r.body, m_jpeg);
        else if (path.endsWith(QLatin1String("none.jpg")))
            QCOMPARE(r.body, QByteArray("File not found"));
        else
            QCOMPARE(r.body, QByteArray(R"({"success":false,"message":"Endpoint not found or Access Denied"})"));
    }

    void publicPathNeedsWhitelist()
    {
        ServerFixture fx(m_keys);
        const QString root = shareFolder(fx, m_jpeg, false);
        const QByteArray target = encodePath(root + QStringLiteral("/a.jpg"));
        QCOMPARE(fx.send("GET", target).status, 404);
        fx.prefs.setStringList(QStringLiteral("whitelist"), {QStringLiteral("_nh_c__i")}); // legacy slug of "Ảnh cưới"
        QCOMPARE(fx.send("GET", target).status, 200);
    }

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
        shareFolder(fx, m_jpeg, whitelisted);
        const auto r = fx.send("GET", target);
        QCOMPARE(r.status, status);
        QCOMPARE(r.body, body.isEmpty() ? m_jpeg : body);
        if (status == 200 && body.isEmpty())
            QCOMPARE(r.header("access-control-allow-origin").value_or(""), QByteArray("*"));
    }

    void downloadVariantAndRevalidation()
    {
        ServerFixture fx(m_keys);
        shareFolder(fx, m_jpeg);
        const auto r = fx.send("GET", "/file/_nh_c__i/a.jpg?w=960");
        QCOMPARE(r.status, 200);
        QCOMPARE(jpegWidth(r.body), 960);
        const auto again = fx.send("GET", "/file/_nh_c__i/a.jpg?w=960", {{"If-None-Match", *r.header("etag")}});
        QCOMPARE(again.status, 304);
    }
};

QTEST_GUILESS_MAIN(TestLocalServer)
#include "test_local_server.moc"
