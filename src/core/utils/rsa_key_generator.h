#pragma once
#include <QByteArray>
#include <QString>

namespace velmora {

// A key pair as PKCS#1 PEM texts.
struct RsaKeyPair {
    QString publicKeyPem;
    QString privateKeyPem;
};

// Makes the machine's own RSA key pair and writes it as PKCS#1 PEM with a single-line body.
// Generation takes up to a second of CPU: run it off the event loop.
class RsaKeyGenerator
{
public:
    // Modulus of `bits` bits, public exponent 65537, from OpenSSL's CSPRNG. Throws AppException.
    [[nodiscard]] static RsaKeyPair generate(int bits = 2048);
    // "-----BEGIN <label>-----\n<base64 of der, one line>\n-----END <label>-----".
    [[nodiscard]] static QString pem(const QString &label, const QByteArray &der);
};

} // namespace velmora
