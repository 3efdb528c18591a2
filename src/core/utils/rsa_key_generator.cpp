/*
 * Generates an RSA key through OpenSSL's EVP keygen API and encodes each half as PKCS#1 DER, then
 * as single-line PEM. Each OpenSSL object is held by a unique_ptr with a matching free-function
 * deleter, so the early exits through fail still release them. fail adds the oldest queued OpenSSL
 * error to the message, clears the queue and throws AppException.
 */
#include "core/utils/rsa_key_generator.h"

#include "core/error/exceptions.h"

#include <openssl/bn.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>

namespace velmora {

namespace {

struct PkeyDeleter {
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
};
struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX *p) const { EVP_PKEY_CTX_free(p); }
};
struct EncoderCtxDeleter {
    void operator()(OSSL_ENCODER_CTX *p) const { OSSL_ENCODER_CTX_free(p); }
};
struct BignumDeleter {
    void operator()(BIGNUM *p) const { BN_free(p); }
};

[[noreturn]] void fail(const QString &what)
{
    // Only the first queued error is reported; clearing the rest keeps it from surfacing in a
    // later, unrelated OpenSSL call.
    const unsigned long code = ERR_get_error();
    QString detail;
    if (code != 0) {
        char buf[256];
        ERR_error_string_n(code, buf, sizeof buf);
        detail = QStringLiteral(": ") + QString::fromLatin1(buf);
    }
    ERR_clear_error();
    throw AppException(what + detail);
}

// PKCS#1 DER (RSAPublicKey or RSAPrivateKey) of the chosen halves.
QByteArray pkcs1Der(EVP_PKEY *pkey, int selection)
{
    // "type-specific" asks for the bare RSA structure rather than a SubjectPublicKeyInfo wrapper;
    // selection picks the public half only or the whole pair.
    std::unique_ptr<OSSL_ENCODER_CTX, EncoderCtxDeleter> ctx(
        OSSL_ENCODER_CTX_new_for_pkey(pkey, selection, "DER", "type-specific", nullptr));
    // A context can be created with no matching encoder, so the encoder count is checked before
    // encoding.
    if (!ctx || OSSL_ENCODER_CTX_get_num_encoders(ctx.get()) == 0)
        fail(QStringLiteral("No PKCS#1 encoder for RSA keys"));
    unsigned char *data = nullptr;
    size_t len = 0;
    if (!OSSL_ENCODER_to_data(ctx.get(), &data, &len))
        fail(QStringLiteral("Could not encode RSA key"));
    QByteArray der(reinterpret_cast<const char *>(data), qsizetype(len));
    // The encoder's buffer is wiped as it is freed, because for EVP_PKEY_KEYPAIR it holds private
    // key bytes.
    OPENSSL_clear_free(data, len);
    return der;
}

} // namespace

QString RsaKeyGenerator::pem(const QString &label, const QByteArray &der)
{
    // toBase64 emits one unbroken line, which gives the single-line PEM body.
    return QStringLiteral("-----BEGIN %1-----\n").arg(label) + QString::fromLatin1(der.toBase64())
        + QStringLiteral("\n-----END %1-----").arg(label);
}

RsaKeyPair RsaKeyGenerator::generate(int bits)
{
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0)
        fail(QStringLiteral("Could not start RSA key generation"));
    std::unique_ptr<BIGNUM, BignumDeleter> e(BN_new());
    // RSA_F4 is the exponent 65537. The set1 call leaves e owned here, so its deleter frees it on
    // both success and failure.
    if (!e || !BN_set_word(e.get(), RSA_F4) || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) <= 0
        || EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), e.get()) <= 0)
        fail(QStringLiteral("Could not set RSA key parameters"));
    EVP_PKEY *raw = nullptr;
    if (EVP_PKEY_generate(ctx.get(), &raw) <= 0 || !raw)
        fail(QStringLiteral("RSA key generation failed"));
    // pkey takes ownership only after generation succeeded; on failure raw is never wrapped.
    std::unique_ptr<EVP_PKEY, PkeyDeleter> pkey(raw);
    RsaKeyPair pair;
    pair.publicKeyPem = pem(QStringLiteral("RSA PUBLIC KEY"), pkcs1Der(pkey.get(), EVP_PKEY_PUBLIC_KEY));
    QByteArray privateDer = pkcs1Der(pkey.get(), EVP_PKEY_KEYPAIR);
    pair.privateKeyPem = pem(QStringLiteral("RSA PRIVATE KEY"), privateDer);
    // The private DER copy is zeroed before it is freed, once its PEM text has been made.
    privateDer.fill('\0');
    return pair;
}

} // namespace velmora
