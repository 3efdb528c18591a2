#pragma once
#include "core/media/image_variant_cache.h"
#include "core/platform/memory_preferences_store.h"
#include "features/tunnel/data/datasources/cloudflared_datasource.h"
#include "features/tunnel/data/datasources/local_api_datasource.h"

#include "raw_http.h"
#include "request_signer.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace fixture {
QByteArray encodePath(const QString &path);
QJsonObject jsonOf(const rawhttp::Response &r);
bool writeFile(const QString &path, const QByteArray &bytes);
// A black 2000 x 1000 JPEG.
QByteArray testJpeg();
int jpegWidth(const QByteArray &bytes);
} // namespace fixture

// A running local server on loopback over in-memory preferences, a real system log and a variant
// cache in a temporary folder, with a test key pair made by the openssl command.
class ServerFixture
{
public:
    struct Keys
    {
        QByteArray privatePem;
        QString publicPem;
    };
    // Empty keys (and a test failure message) when openssl is missing or fails.
    static Keys generateKeys(const QString &dir, QString *error);

    explicit ServerFixture(const Keys &keys, velmora::LocalApiSettings settings = {}, QString cacheDir = {});
    ~ServerFixture();

    [[nodiscard]] QString root() const { return m_dir.path(); }
    [[nodiscard]] int port() const { return m_port; }
    void restart();

    rawhttp::Response send(const QByteArray &method, const QByteArray &target, const rawhttp::Headers &headers = {},
                           const QByteArray &body = {}) const;
    rawhttp::Response sendSigned(const QByteArray &method, const QByteArray &target, const QByteArray &body = {},
                                 rawhttp::Headers headers = {}) const;
    [[nodiscard]] QByteArray sign(const QByteArray &body) const { return m_signer.sign(body); }
    // <tmp>/Ảnh cưới/{a.jpg, bad.jpg, notes.txt, sub/b.jpg}, shared (and whitelisted unless told).
    QString shareFolder(const QByteArray &jpeg, bool whitelist = true);

    QTemporaryDir m_dir;
    velmora::MemoryPreferencesStore prefs;
    velmora::CloudflaredDatasourceImpl tunnel;
    std::unique_ptr<velmora::ImageVariantCache> cache;
    std::unique_ptr<velmora::LocalApiDatasourceImpl> server;

private:
    velmora::RequestSigner m_signer;
    int m_port = 0;
};
