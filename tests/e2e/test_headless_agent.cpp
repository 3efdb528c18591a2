// Drives the real binary headless: start-up, key discovery beside the executable, --share, signed
// listing, image serving, and the filter command's refusals.
#include <QFile>
#include <unistd.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Starts one agent process in initTestCase, shared by every test function and stopped in
// cleanupTestCase; the functions reach it over loopback on the port it prints at start-up. openssl
// makes a fresh RSA key pair whose public half sits beside the binary, and vips makes a black JPEG
// inside the shared folder, whose name is non-ASCII.
class TestHeadlessAgent : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_agent;
    QProcess m_process;
    // Zero until the start-up output has been parsed; initTestCase fails if it is still zero after
    // 20 seconds.
    int m_port = 0;
    QNetworkAccessManager m_net;

    // Runs openssl with the given arguments and returns false after a 30 second timeout or a
    // non-zero exit; standard output is copied only when out is given.
    bool run(const QStringList &args, QByteArray *out = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return false;
        if (out)
            *out = p.readAllStandardOutput();
        return true;
    }

    // Writes the body to a file, signs its SHA-256 digest with the private key through openssl and
    // returns the signature in base64, the form sent in the X-Signature header. Returns empty if
    // the file cannot be opened, and a failed openssl run also leaves the signature empty.
    QByteArray sign(const QByteArray &body)
    {
        QFile f(m_dir.filePath(QStringLiteral("body.bin")));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(body);
        f.close();
        QByteArray sig;
        run({"dgst", "-sha256", "-sign", m_dir.filePath("private.pem"), f.fileName()}, &sig);
        return sig.toBase64();
    }

    // Blocks until the reply finishes or 10 seconds pass; the spy is connected before the
    // isFinished check, so a finish in between is still seen.
    QNetworkReply *send(QNetworkReply *reply)
    {
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(10000);
        return reply;
    }

    QNetworkRequest request(const QString &path)
    {
        // Builds a loopback http URL from the port found at start-up and a path that must begin
        // with a slash.
        return QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The agent looks for public_key.pem beside itself: give it a folder of its own.
        QDir().mkpath(m_dir.filePath(QStringLiteral("bin")));
        m_agent = m_dir.filePath(QStringLiteral("bin/velmora-agent"));
        // A hard link puts the binary beside the test key without copying it; if linking fails,
        // for example across file systems, the file is copied instead.
        if (::link(VELMORA_AGENT_BINARY, m_agent.toLocal8Bit().constData()) != 0)
            QVERIFY(QFile::copy(QStringLiteral(VELMORA_AGENT_BINARY), m_agent));
        QVERIFY(run({"genrsa", "-out", m_dir.filePath("private.pem"), "2048"}));
        QVERIFY(run({"rsa", "-in", m_dir.filePath("private.pem"), "-pubout", "-out", m_dir.filePath("bin/public_key.pem")}));

        QDir().mkpath(m_dir.filePath(QStringLiteral("Ảnh cưới/Day 1")));
        QProcess vips;
        vips.start(QStringLiteral("vips"), {"black", m_dir.filePath("Ảnh cưới/Day 1/a.jpg"), "640", "480"});
        QVERIFY(vips.waitForFinished(30000) && vips.exitCode() == 0);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Preferences and temporary files go into the temporary folder and secrets into the memory
        // store, so the run keeps its state out of the user's own settings.
        env.insert(QStringLiteral("VELMORA_PREFERENCES_FILE"), m_dir.filePath(QStringLiteral("prefs.ini")));
        env.insert(QStringLiteral("VELMORA_SECURE_STORE"), QStringLiteral("memory"));
        env.insert(QStringLiteral("TMPDIR"), m_dir.path());
        m_process.setProcessEnvironment(env);
        m_process.start(m_agent, {"--headless", "--share", m_dir.filePath(QStringLiteral("Ảnh cưới"))});
        QVERIFY(m_process.waitForStarted());
        const QRegularExpression portLine(QStringLiteral("SYSTEM: Local server started on port (\\d+)"));
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // Output is gathered in half-second reads until the port line appears or 20 seconds pass;
        // the whole buffer is matched each time, because the line may arrive split across reads.
        while (m_port == 0 && t.elapsed() < 20000) {
            m_process.waitForReadyRead(500);
            out += m_process.readAllStandardOutput();
            const auto m = portLine.match(QString::fromUtf8(out));
            if (m.hasMatch())
                m_port = m.captured(1).toInt();
        }
        QVERIFY2(m_port > 0, out.constData());
        // Verify-only with the service key found beside the executable.
        QTRY_VERIFY_WITH_TIMEOUT(out.contains("APP_CONFIG: Found external public_key.pem")
                                     || (out += m_process.readAllStandardOutput()).contains("Found external public_key.pem"), 5000);
    }

    void cleanupTestCase()
    {
        // terminate asks the agent to exit; kill follows only if it is still running after 5
        // seconds.
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    void healthcheck()
    {
        auto *reply = send(m_net.get(request(QStringLiteral("/healthcheck"))));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const auto json = QJsonDocument::fromJson(reply->readAll()).object();
        QCOMPARE(json.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
        reply->deleteLater();
    }

    void signedListingAndImage()
    {
        const QByteArray body = QJsonDocument(QJsonObject{{"path", m_dir.filePath(QStringLiteral("Ảnh cưới/Day 1"))}}).toJson(QJsonDocument::Compact);
        auto req = request(QStringLiteral("/api/v1/files"));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));

        // The same body posted without a signature must be refused with 401 before the signed
        // request is tried.
        auto *forged = send(m_net.post(req, body));
        QCOMPARE(forged->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        forged->deleteLater();

        // The signature covers the exact bytes sent, so the body must not be rebuilt between
        // signing and posting.
        req.setRawHeader("X-Signature", sign(body));
        auto *reply = send(m_net.post(req, body));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const auto json = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        QVERIFY(json.value(QStringLiteral("success")).toBool());

        // The shared folder is whitelisted, so its image is reachable by its public path.
        const QString imagePath = m_dir.filePath(QStringLiteral("Ảnh cưới/Day 1/a.jpg"));
        QByteArray encoded;
        // Each path part is percent-encoded on its own, so slashes stay separators while spaces
        // and non-ASCII letters are encoded; the absolute file path becomes the URL path.
        for (const QString &part : imagePath.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            encoded += '/' + QUrl::toPercentEncoding(part);
        auto *image = send(m_net.get(request(QString::fromLatin1(encoded) + QStringLiteral("?w=480"))));
        QCOMPARE(image->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(image->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(QStringLiteral("image/jpeg")));
        // A JPEG stream begins with the bytes FF D8, so this shows the body is image data and not
        // an error page.
        QVERIFY(image->readAll().startsWith("\xFF\xD8"));
        image->deleteLater();
    }

    void badArgumentsFail_data()
    {
        QTest::addColumn<QStringList>("args");
        // Each row must make the binary exit with a non-zero code within 20 seconds.
        QTest::newRow("unknown option") << QStringList{"--bogus"};
        QTest::newRow("share without folder") << QStringList{"--share"};
        QTest::newRow("filter without source") << QStringList{"filter", "--dest", "/tmp"};
    }
    void badArgumentsFail()
    {
        QFETCH(QStringList, args);
        QProcess p;
        p.start(m_agent, args);
        QVERIFY(p.waitForFinished(20000));
        QVERIFY(p.exitCode() != 0);
    }
};

QTEST_GUILESS_MAIN(TestHeadlessAgent)
#include "test_headless_agent.moc"
