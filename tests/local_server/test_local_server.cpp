// The local server end to end over loopback: construction side effects, signature choice and log
// lines, rate limit, routing table and body checks.
#include "server_fixture.h"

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

class TestLocalServer : public QObject
{
    Q_OBJECT

private:
    // Holds the generated key files for the whole run and is removed when the test object is
    // destroyed.
    QTemporaryDir m_keyDir;
    // Generated once in initTestCase and shared by every test, since key generation happens only
    // once.
    ServerFixture::Keys m_keys;
    QByteArray m_jpeg;

private Q_SLOTS:
    // Runs once before all tests. An empty private PEM means generation failed, and the error text
    // becomes the failure message.
    void initTestCase()
    {
        QString error;
        m_keys = ServerFixture::generateKeys(m_keyDir.path(), &error);
        QVERIFY2(!m_keys.privatePem.isEmpty(), qPrintable(error));
        m_jpeg = testJpeg();
    }

    // The configured load-log lines are replayed with a "SYSTEM: " prefix ahead of the key length.
    // A "Stopping existing" line is logged even on the first start.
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
        // A restart binds a new port. Within a 2000 ms timeout the old port yields no response at
        // all, while the new one answers.
        const int first = fx.port();
        fx.restart();
        QVERIFY(fx.port() != first);
        QCOMPARE(fx.send("GET", "/healthcheck").status, 200);
        QCOMPARE(rawhttp::exchange(quint16(first), rawhttp::request("GET", "/healthcheck"), 2000).received, false);
        fx.server->stopServer();
        QVERIFY(!fx.server->isServerRunning());
        // A second stop with nothing running must be a no-op.
        fx.server->stopServer(); // nothing running: nothing happens
    }

    // Of the three statuses, only the one carrying both a URL and true as its last field is stored
    // under main_tunnel_url. A URL with false, or true without a URL, writes nothing.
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

    // Columns are method, path, whether to sign, expected status and the exact body. Unsigned
    // verify still answers 200 with authorized false, while callback always answers 400.
    void routing_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const QByteArray unauthorized = R"({"success":false,"message":"Unauthorized: Missing or invalid signature"})";
        const QByteArray notAllowed = R"({"success":false,"message":"Method not allowed"})";
        // The version comes from settings.appVersion, which routing() sets to "1.4.2".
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
        // These accept only POST and need a signature. An unsigned POST gets 401, but a signed GET
        // gets 405.
        const char *postOnly[] = {"/api/v1/files", "/api/v1/search", "/api/v1/whitelist", "/api/v1/create-folder"};
        for (const char *p : postOnly) {
            QTest::addRow("%s unsigned", p) << QByteArray("POST") << QByteArray(p) << false << 401 << unauthorized;
            QTest::addRow("%s GET", p) << QByteArray("GET") << QByteArray(p) << true << 405 << notAllowed;
        }
        // GET-only and signed; with the whitelist that routing() stores in prefs, it lists ["/w"].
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
        // An unknown GET gets "Endpoint not found or Access Denied", while any other method gets
        // the plain "Endpoint not found".
        QTest::newRow("unknown api GET") << QByteArray("GET") << QByteArray("/api/v1/nothing") << true << 404
                                         << QByteArray(R"({"success":false,"message":"Endpoint not found or Access Denied"})");
        QTest::newRow("unknown api PUT") << QByteArray("PUT") << QByteArray("/api/v1/nothing") << true << 404
                                         << QByteArray(R"({"success":false,"message":"Endpoint not found"})");
        QTest::newRow("download POST") << QByteArray("POST") << QByteArray("/file/x/a.jpg") << false << 405 << notAllowed;
        // Paths are matched exactly, with no trailing-slash folding, so "/healthcheck/" misses the
        // healthcheck route.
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
        // GET goes without a body. Other methods send "{}", so a body error cannot mask the status
        // being tested.
        const QByteArray requestBody = method == "GET" ? QByteArray() : QByteArray("{}");
        const auto r = sign ? fx.sendSigned(method, path, requestBody) : fx.send(method, path, {}, requestBody);
        QCOMPARE(r.status, status);
        QCOMPARE(r.body, body);
        // Every answer, errors included, carries the JSON content type.
        QCOMPARE(r.header("Content-Type").value_or(""), QByteArray("application/json; charset=utf-8"));
    }

    void healthcheckWithoutVersion()
    {
        ServerFixture fx(m_keys);
        // With no appVersion set, the healthcheck reports "0.0.0".
        QCOMPARE(jsonOf(fx.send("GET", "/healthcheck")).value(QStringLiteral("version")).toString(), QStringLiteral("0.0.0"));
    }

    // The shared folder holds one JPEG, so listing returns one entry. Over all five requests,
    // exactly two configChanged emissions are expected.
    void endpointsAreReached()
    {
        ServerFixture fx(m_keys);
        const QString root = fx.shareFolder(m_jpeg);
        QSignalSpy changes(fx.server.get(), &LocalApiDatasource::configChanged);
        const auto listed = fx.sendSigned("POST", "/api/v1/files", "{}");
        QCOMPARE(listed.status, 200);
        QCOMPARE(jsonOf(listed).value(QStringLiteral("data")).toArray().size(), 1);
        const auto found = fx.sendSigned("POST", "/api/v1/search", R"({"path":"anh"})");
        QCOMPARE(found.status, 200);
        QVERIFY(jsonOf(found).value(QStringLiteral("success")).toBool());
        QCOMPARE(jsonOf(fx.sendSigned("POST", "/api/v1/whitelist", R"({"path":"/extra"})")).value(QStringLiteral("message")).toString(),
                 QStringLiteral("Added to whitelist"));
        // The added path is appended after the shared root, in that order.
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
        // The count covers every request since the spy was created, so listing and searching must
        // emit nothing.
        QCOMPARE(changes.size(), 2);
    }

    // Clearing empties the whitelist in a single change. The signal carries the new config with
    // the watch folders left as they were.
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

    // Each value becomes one X-Signature header, in order. The rows show that empty values and
    // "{{authToken}}" are skipped and the last remaining value decides, e.g. forged then real
    // passes while real then forged fails.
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

    // An unsigned request to a protected path logs one "No signature" line, and the healthcheck
    // logs nothing. Each verify logs the signature length, the result and the first 50 characters
    // of the PEM without newlines.
    void signatureLogLines()
    {
        ServerFixture fx(m_keys);
        const QByteArray body = "{}";
        const QByteArray sig = fx.sign(body);
        // Cleared so the startup lines stay out of the comparison.
        fx.tunnel.clearLogs();
        fx.send("POST", "/api/v1/files", {}, body);
        fx.send("GET", "/healthcheck");
        fx.send("POST", "/api/v1/auth/verify", {{"X-Signature", sig}}, body);
        // "{ }" differs from the signed "{}" by one space, so verification runs over the exact
        // bytes and fails.
        fx.send("POST", "/api/v1/auth/verify", {{"X-Signature", sig}}, "{ }");
        const QString sample = QString(m_keys.publicPem).remove(QLatin1Char('\n')).left(50);
        QCOMPARE(fx.tunnel.logs(),
                 (QStringList{QStringLiteral("AUTH: No signature provided for request path: /api/v1/files"),
                              QStringLiteral("AUTH: Verifying signature... Length: %1, Authorized: true, keySource: bundled/Velmora-SPKI, PublicKey sample: %2")
                                  .arg(sig.size()).arg(sample),
                              QStringLiteral("AUTH: Verifying signature... Length: %1, Authorized: false, keySource: bundled/Velmora-SPKI, PublicKey sample: %2")
                                  .arg(sig.size()).arg(sample)}));
    }

    // With an empty public key, startup logs a length of 0. A signed request then gets 401, and
    // only the "Public key is empty" line is logged, with no "Verifying" line.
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

    // The injected clock only moves when the test advances it, so all 51 requests fall in the same
    // instant. 50 per second is the limit.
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
        // Another path has its own budget.
        QCOMPARE(fx.send("GET", "/api/v1/status").status, 200);
        QCOMPARE(fx.send("POST", "/healthcheck").status, 429); // before routing, whatever the method
        // 1001 ms moves past the one-second window, so the same path is accepted again.
        now += 1001ms;
        QCOMPARE(fx.send("GET", "/healthcheck").status, 200);
    }

    // The signed body holds a path whose two bytes are not a valid UTF-8 sequence. It must get
    // 400, change nothing, and log nothing.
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
        // No log lines even though the request is signed, so the encoding is rejected before the
        // signature is checked.
        QCOMPARE(fx.tunnel.logs(), QStringList());

        // 1048577 bytes is one over the limit. It is unsigned, yet 413 comes back rather than the
        // 401 a missing signature would give.
        const auto big = fx.send("POST", "/api/v1/files", {}, QByteArray(1024 * 1024 + 1, ' '));
        QCOMPARE(big.status, 413);
        QCOMPARE(jsonOf(big).value(QStringLiteral("success")).toBool(true), false);
    }

};

QTEST_GUILESS_MAIN(TestLocalServer)
#include "test_local_server.moc"
