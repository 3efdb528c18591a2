#pragma once
#include <QString>
#include <QStringList>

namespace velmora {

// Checks the web service's request signatures: RSASSA-PKCS1-v1_5 with SHA-256 over the UTF-8
// body, under a SubjectPublicKeyInfo PEM, a PKCS#1 PEM or a bare base64 SubjectPublicKeyInfo key.
// Stateless; safe to call from any thread.
class RSAUtils
{
public:
    // False on any mismatch or error; errors are printed as "RSA_VERIFY_ERROR: ...". Never throws.
    [[nodiscard]] static bool verifySignature(const QString &publicKeyPem, const QString &message,
                                              const QString &signatureBase64);
    // Trimmed PEM unchanged, or bare base64 wrapped in PUBLIC KEY armour.
    [[nodiscard]] static QString normalizePem(const QString &key);
    // "bundled/Velmora-SPKI", "auto-generated-PKCS1" or "unknown-format".
    [[nodiscard]] static QString keySourceLabel(const QString &publicKeyPem);
    // The system-log line for one signature check, plus the hint line when a machine-generated key
    // refused the signature.
    [[nodiscard]] static QStringList signatureCheckLogLines(const QString &publicKey, const QString &signature,
                                                            bool authorized);
};

} // namespace velmora
