/*
 * Loads an RSA private key from PEM text once in the constructor and holds the EVP_PKEY until the
 * destructor frees it. sign uses OpenSSL's one-shot EVP_DigestSign with SHA-256 under that key and
 * returns the signature in base64. Every OpenSSL failure becomes a std::runtime_error that carries
 * OpenSSL's queued error text.
 */
#include "request_signer.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace velmora {

namespace {

// Pops the oldest queued OpenSSL error and appends its text after the caller's context.
std::string opensslError(const char *what)
{
    char buffer[256] = {};
    ERR_error_string_n(ERR_get_error(), buffer, sizeof buffer);
    return std::string(what) + ": " + buffer;
}

} // namespace

RequestSigner::RequestSigner(const QByteArray &privateKeyPem)
{
    // The unique_ptr frees the memory BIO on every exit path, including both throws below.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size())),
                                                  &BIO_free);
    m_key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
    if (!m_key)
        throw std::runtime_error(opensslError("cannot read the private key"));
    // The key is freed here by hand because the destructor does not run when a constructor throws.
    if (EVP_PKEY_get_base_id(m_key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(m_key);
        throw std::runtime_error("the private key is not an RSA key");
    }
}

RequestSigner::~RequestSigner()
{
    EVP_PKEY_free(m_key);
}

QByteArray RequestSigner::sign(const QByteArray &body) const
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // First call, with a null output, stores the maximum signature size in length; for a 2048-bit
    // RSA key that is 256 bytes, which becomes 344 base64 characters.
    size_t length = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, m_key) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(body.constData()),
                          size_t(body.size())) != 1)
        throw std::runtime_error(opensslError("cannot sign"));
    // Left uninitialized since the second EVP_DigestSign call overwrites it.
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(body.constData()), size_t(body.size())) != 1)
        throw std::runtime_error(opensslError("cannot sign"));
    // The second call updates length to the bytes actually written, so the buffer is trimmed to
    // match.
    signature.resize(qsizetype(length));
    return signature.toBase64();
}

} // namespace velmora
