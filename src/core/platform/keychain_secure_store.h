#pragma once
#include "core/platform/secure_store.h"

namespace velmora {

// The system credential store through QtKeychain (Keychain on macOS, Secret Service or KWallet on
// Linux). Never falls back to a plain file. Without a D-Bus session bus on Linux every call fails
// at once rather than waiting for a D-Bus timeout.
class KeychainSecureStore : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("velmora-agent"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    [[nodiscard]] const QString &service() const { return m_service; }

private:
    void ensureAvailable() const;

    QString m_service;
};

} // namespace velmora
