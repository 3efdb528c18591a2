/*
 * Helpers for the loopback server tests, plus the ServerFixture methods. They create a test key
 * pair with the openssl command, lay out a shared folder of sample files in the in-memory
 * preferences, and start the server, whose port comes from startServer. Requests go through
 * rawhttp to that port. sendSigned adds an X-Signature header computed over the body with the
 * fixture's private key.
 */
#include "server_fixture.h"

#include "await_task.h"

#include "core/media/variant_renderer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QUrl>

#include <vips/vips8>

using namespace velmora;

namespace fixture {

QByteArray encodePath(const QString &path)
{
    // Keeps slashes literal and escapes everything else, so a path with spaces or accented letters
    // becomes a usable request target.
    return QUrl::toPercentEncoding(path, "/");
}

QJsonObject jsonOf(const rawhttp::Response &r)
{
    // An unparsable or non-object body gives an empty object.
    return QJsonDocument::fromJson(r.body).object();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray testJpeg()
{
    VariantRenderer::ensureInitialised();
    void *buffer = nullptr;
    size_t length = 0;
    // libvips allocates the encoded buffer; it is copied into the QByteArray and then released
    // with g_free.
    vips::VImage::black(2000, 1000).write_to_buffer(".jpg", &buffer, &length);
    QByteArray jpeg(static_cast<const char *>(buffer), qsizetype(length));
    g_free(buffer);
    return jpeg;
}

int jpegWidth(const QByteArray &bytes)
{
    return vips::VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "").width();
}

} // namespace fixture

QString ServerFixture::shareFolder(const QByteArray &jpeg, bool whitelist)
{
    // The accented folder name exercises non-ASCII path handling in the server.
    const QString folder = root() + QStringLiteral("/Ảnh cưới");
    QDir().mkpath(folder + QStringLiteral("/sub"));
    fixture::writeFile(folder + QStringLiteral("/a.jpg"), jpeg);
    fixture::writeFile(folder + QStringLiteral("/sub/b.jpg"), jpeg);
    fixture::writeFile(folder + QStringLiteral("/bad.jpg"), QByteArray("not an image at all"));
    fixture::writeFile(folder + QStringLiteral("/notes.txt"), QByteArray("hello"));
    // Tests later change these keys on a running fixture, and the server's answers follow them.
    prefs.setStringList(QStringLiteral("watch_folders"), {folder});
    prefs.setStringList(QStringLiteral("whitelist"), whitelist ? QStringList{folder} : QStringList{});
    return folder;
}

ServerFixture::Keys ServerFixture::generateKeys(const QString &dir, QString *error)
{
    const QString priv = dir + QStringLiteral("/private.pem");
    const QString pub = dir + QStringLiteral("/public.pem");
    const auto run = [error](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        // Fails on a 30 second timeout or a nonzero exit, recording the command line and its
        // standard error.
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            *error = QStringLiteral("openssl %1 failed: %2").arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError()));
            return false;
        }
        return true;
    };
    // The public key is derived from the private one in a second run; if either run fails, empty
    // Keys are returned.
    if (!run({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("RSA"), QStringLiteral("-pkeyopt"),
              QStringLiteral("rsa_keygen_bits:2048"), QStringLiteral("-out"), priv})
        || !run({QStringLiteral("pkey"), QStringLiteral("-in"), priv, QStringLiteral("-pubout"), QStringLiteral("-out"), pub}))
        return {};
    QFile privFile(priv);
    QFile pubFile(pub);
    if (!privFile.open(QIODevice::ReadOnly) || !pubFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the generated keys");
        return {};
    }
    return {privFile.readAll(), QString::fromLatin1(pubFile.readAll())};
}

ServerFixture::ServerFixture(const Keys &keys, LocalApiSettings settings, QString cacheDir)
    : m_signer(keys.privatePem)
{
    // Without an explicit cache folder, the cache lives inside the fixture's temporary folder and
    // is removed with it.
    if (cacheDir.isEmpty())
        cacheDir = m_dir.path() + QStringLiteral("/cache");
    cache = std::make_unique<ImageVariantCache>(cacheDir, m_dir.path() + QStringLiteral("/old_cache"));
    // A null publicKey means the generated key is used, so a caller can still supply its own.
    if (settings.publicKey.isNull())
        settings.publicKey = keys.publicPem;
    server = std::make_unique<LocalApiDatasourceImpl>(prefs, tunnel, *cache, std::move(settings));
    restart();
}

ServerFixture::~ServerFixture()
{
    // Stops the server first, while the cache, tunnel and preferences it was built over still
    // exist.
    server.reset();
}

void ServerFixture::restart()
{
    // Blocks until startServer's task completes and keeps the port it yields; every later send
    // targets that port.
    m_port = awaitTask(server->startServer());
}

rawhttp::Response ServerFixture::send(const QByteArray &method, const QByteArray &target, const rawhttp::Headers &headers,
                                      const QByteArray &body) const
{
    return rawhttp::exchange(quint16(m_port), rawhttp::request(method, target, headers, body));
}

rawhttp::Response ServerFixture::sendSigned(const QByteArray &method, const QByteArray &target, const QByteArray &body,
                                            rawhttp::Headers headers) const
{
    // The signature covers only the body, not the method or the target.
    headers.append({"X-Signature", sign(body)});
    return send(method, target, headers, body);
}
