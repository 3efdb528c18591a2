/*
 * Verifies RSA PKCS#1 v1.5 SHA-256 signatures step by step. parsePublicKey reads the PEM into an
 * EVP_PKEY, sha256 hashes the UTF-8 message, strictBase64 decodes the signature, and
 * recoverDigestInfo opens the signature block with the public key. verifySignature then compares
 * the recovered block with each accepted prefix followed by the digest. The helpers throw
 * VerifyError, and verifySignature turns any exception into a logged false. The remaining
 * functions build labels and log lines for a signature check.
 */
#include "core/utils/rsa_utils.h"

#include <QDebug>
#include <QRegularExpression>

#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>
#include <stdexcept>

namespace velmora {

namespace {

// Armour lines are compared whole against the first line and the footer line; kSpkiBegin and
// kSpkiEnd also wrap bare base64 keys.
const QString kSpkiBegin = QStringLiteral("-----BEGIN PUBLIC KEY-----");
const QString kSpkiEnd = QStringLiteral("-----END PUBLIC KEY-----");
const QString kPkcs1Begin = QStringLiteral("-----BEGIN RSA PUBLIC KEY-----");
const QString kPkcs1End = QStringLiteral("-----END RSA PUBLIC KEY-----");

// DER DigestInfo prefixes for SHA-256: with NULL parameters (RFC 8017) and without them.
const QByteArray kDigestInfoWithNull = QByteArray::fromHex("3031300d060960864801650304020105000420");
// The recovered block is compared directly rather than through a verify routine, so that both
// DigestInfo encodings are accepted.
const QByteArray kDigestInfoWithoutNull = QByteArray::fromHex("302f300b06096086480165030402010420");

struct PkeyDeleter {
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
};
struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX *p) const { EVP_PKEY_CTX_free(p); }
};
struct DecoderCtxDeleter {
    void operator()(OSSL_DECODER_CTX *p) const { OSSL_DECODER_CTX_free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

class VerifyError : public std::runtime_error
{
public:
    // Carries the message as std::string so that verifySignature's catch of std::exception can
    // print it.
    explicit VerifyError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

QString opensslError()
{
    const unsigned long code = ERR_get_error();
    // An empty error queue still yields text, so a message never ends in a bare colon.
    if (code == 0)
        return QStringLiteral("no detail");
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

QByteArray strictBase64(const QString &text, const char *what)
{
    // Decoding aborts on the first invalid character instead of skipping it, so stray characters
    // cannot yield a shorter key or signature.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 maps non-Latin-1 characters to '?', which the strict decoder refuses as well.
    if (!decoded)
        throw VerifyError(QStringLiteral("%1 is not valid base64").arg(QLatin1String(what)));
    return *decoded;
}

PkeyPtr parsePublicKey(const QString &key)
{
    // Bare base64 receives PUBLIC KEY armour first, so the header check below always has a first
    // line to test.
    const QString pem = RSAUtils::normalizePem(key);
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|\r|\n"));
    // Splits on any line ending, so CRLF, CR and LF text all give the same lines.
    const QStringList lines = pem.split(lineBreaks);
    const char *structure = nullptr;
    QString endLine;
    // The header must be the first line after trimming, and the armour type picks the DER
    // structure: SubjectPublicKeyInfo or the bare RSA public key.
    if (lines.first() == kSpkiBegin) {
        structure = "SubjectPublicKeyInfo";
        endLine = kSpkiEnd;
    } else if (lines.first() == kPkcs1Begin) {
        structure = "type-specific";
        endLine = kPkcs1End;
    } else {
        throw VerifyError(QStringLiteral("key does not begin with a public key PEM header"));
    }
    // The footer is searched from the second line onward, and any lines after it are ignored.
    const qsizetype end = lines.indexOf(endLine, 1);
    if (end < 0)
        throw VerifyError(QStringLiteral("key has no PEM footer"));
    QString body = lines.mid(1, end - 1).join(QString());
    // Whitespace inside body lines is removed too, so indented or space-padded base64 still
    // decodes.
    body.remove(QRegularExpression(QStringLiteral("\\s")));
    const QByteArray der = strictBase64(body, "key body");
    // Empty DER is refused here, before any decoder is built.
    if (der.isEmpty())
        throw VerifyError(QStringLiteral("key body is empty"));

    EVP_PKEY *raw = nullptr;
    // The decoder writes the new key into raw and accepts only DER input of the chosen structure,
    // of RSA type and with public selection.
    std::unique_ptr<OSSL_DECODER_CTX, DecoderCtxDeleter> ctx(OSSL_DECODER_CTX_new_for_pkey(
        &raw, "DER", structure, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr));
    if (!ctx)
        throw VerifyError(QStringLiteral("cannot create key decoder: ") + opensslError());
    const auto *data = reinterpret_cast<const unsigned char *>(der.constData());
    size_t left = size_t(der.size());
    if (!OSSL_DECODER_from_data(ctx.get(), &data, &left) || !raw)
        throw VerifyError(QStringLiteral("key does not parse as an RSA public key: ") + opensslError());
    PkeyPtr pkey(raw);
    // OSSL_DECODER_from_data advances data and reduces left as it consumes bytes; anything left
    // after a complete key is refused.
    if (left != 0)
        throw VerifyError(QStringLiteral("key has trailing bytes"));
    // The decoded key's type is confirmed before RSA padding is applied to it.
    if (!EVP_PKEY_is_a(pkey.get(), "RSA"))
        throw VerifyError(QStringLiteral("key is not an RSA key"));
    return pkey;
}

QByteArray sha256(const QByteArray &data)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // For SHA-256, len comes back as 32.
    if (!EVP_Digest(data.constData(), size_t(data.size()), md, &len, EVP_sha256(), nullptr))
        throw VerifyError(QStringLiteral("SHA-256 failed: ") + opensslError());
    return QByteArray(reinterpret_cast<const char *>(md), int(len));
}

// The PKCS#1 v1.5 type 1 payload inside the signature; throws when the block is malformed.
QByteArray recoverDigestInfo(EVP_PKEY *pkey, const QByteArray &signature)
{
    // EVP_PKEY_get_size is the modulus length in bytes, for example 256 for a 2048-bit key. A
    // signature of any other length is refused before the RSA operation.
    if (signature.size() != EVP_PKEY_get_size(pkey))
        throw VerifyError(QStringLiteral("signature length %1 does not match the key size %2")
                              .arg(signature.size())
                              .arg(EVP_PKEY_get_size(pkey)));
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr));
    // verify_recover with PKCS#1 padding applies the public key and strips the type 1 padding,
    // returning the payload without judging it.
    if (!ctx || EVP_PKEY_verify_recover_init(ctx.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        throw VerifyError(QStringLiteral("cannot set up RSA verification: ") + opensslError());
    const auto *sig = reinterpret_cast<const unsigned char *>(signature.constData());
    size_t outLen = 0;
    // The first call, with a null buffer, only reports the largest possible output length.
    if (EVP_PKEY_verify_recover(ctx.get(), nullptr, &outLen, sig, size_t(signature.size())) <= 0)
        throw VerifyError(QStringLiteral("cannot size RSA output: ") + opensslError());
    QByteArray out(qsizetype(outLen), Qt::Uninitialized);
    if (EVP_PKEY_verify_recover(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &outLen, sig,
                                size_t(signature.size()))
        <= 0)
        throw VerifyError(QStringLiteral("invalid PKCS#1 v1.5 signature block: ") + opensslError());
    // The second call sets outLen to the real payload length, which can be shorter than the
    // buffer.
    out.truncate(qsizetype(outLen));
    return out;
}

} // namespace

bool RSAUtils::verifySignature(const QString &publicKeyPem, const QString &message, const QString &signatureBase64)
{
    bool ok = false;
    try {
        const PkeyPtr pkey = parsePublicKey(publicKeyPem);
        // The UTF-8 bytes are what is hashed, so the signer must have signed the same encoding.
        const QByteArray digest = sha256(message.toUtf8());
        const QByteArray signature = strictBase64(signatureBase64, "signature");
        const QByteArray digestInfo = recoverDigestInfo(pkey.get(), signature);
        // Expected payload: a DigestInfo prefix followed by the 32-byte digest, with either prefix
        // accepted; == compares the whole contents.
        ok = digestInfo == kDigestInfoWithNull + digest || digestInfo == kDigestInfoWithoutNull + digest;
    } catch (const std::exception &e) {
        // Error text goes only to the debug log; callers see only false.
        qDebug().noquote() << QStringLiteral("RSA_VERIFY_ERROR: ") + QString::fromUtf8(e.what());
        ok = false;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("RSA_VERIFY_ERROR: unknown error");
        ok = false;
    }
    // OpenSSL's error queue is cleared on every exit, so errors from this check are not seen by a
    // later one.
    ERR_clear_error();
    return ok;
}

QString RSAUtils::normalizePem(const QString &key)
{
    const QString text = key.trimmed();
    // Text containing either header phrase anywhere is returned as is. parsePublicKey still
    // refuses it unless the header is its first line.
    if (text.contains(QLatin1String("BEGIN PUBLIC KEY")) || text.contains(QLatin1String("BEGIN RSA PUBLIC KEY")))
        return text;
    return kSpkiBegin + QLatin1Char('\n') + text + QLatin1Char('\n') + kSpkiEnd;
}

QString RSAUtils::keySourceLabel(const QString &publicKeyPem)
{
    // "BEGIN RSA PUBLIC KEY" does not contain "BEGIN PUBLIC KEY", so a PKCS#1 key falls through to
    // the next check.
    if (publicKeyPem.contains(QLatin1String("BEGIN PUBLIC KEY")))
        return QStringLiteral("bundled/Velmora-SPKI");
    if (publicKeyPem.contains(QLatin1String("RSA PUBLIC KEY")))
        return QStringLiteral("auto-generated-PKCS1");
    return QStringLiteral("unknown-format");
}

QStringList RSAUtils::signatureCheckLogLines(const QString &publicKey, const QString &signature, bool authorized)
{
    const QString label = keySourceLabel(publicKey);
    QString sample = publicKey;
    // Newlines are removed so the 50-character sample, the header plus the start of the body,
    // stays on the one log line.
    sample.remove(QLatin1Char('\n'));
    QStringList lines{QStringLiteral("AUTH: Verifying signature... Length: %1, Authorized: %2, keySource: %3, "
                                     "PublicKey sample: %4")
                          .arg(QString::number(signature.size()),
                               authorized ? QStringLiteral("true") : QStringLiteral("false"), label,
                               sample.left(50))};
    // The hint is added only when a check fails under a key with PKCS#1 armour, the form
    // RsaKeyGenerator writes.
    if (!authorized && label == QLatin1String("auto-generated-PKCS1"))
        lines.append(QStringLiteral("AUTH HINT: Extension Velmora cần public_key.pem trong app — restart app sau "
                                    "update; không dùng key tự sinh."));
    return lines;
}

} // namespace velmora
