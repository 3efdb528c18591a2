#pragma once
#include <QByteArray>
#include <QString>

struct evp_pkey_st; // OpenSSL's EVP_PKEY

namespace velmora {

// Signs request bodies the way the web service does: RSASSA-PKCS1-v1_5 with SHA-256, base64.
class RequestSigner
{
public:
    // Throws std::runtime_error when the key is not an RSA private key in PEM form.
    explicit RequestSigner(const QByteArray &privateKeyPem);
    ~RequestSigner();
    RequestSigner(const RequestSigner &) = delete;
    RequestSigner &operator=(const RequestSigner &) = delete;

    // The base64 signature of the body bytes.
    [[nodiscard]] QByteArray sign(const QByteArray &body) const;

private:
    ::evp_pkey_st *m_key = nullptr;
};

} // namespace velmora
