#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

class PreferencesStore;
class SecureStore;

// The RSA key that verifies the web service's signed requests, with its private half where one
// exists. Loaded once at start-up from the asset bundle, from files beside the executable, or from a
// pair generated on this machine; the load never fails outward and records what it did in loadLogs.
class AppConfig
{
public:
    // Reads an asset by name ("assets/keys/public_key.pem") as UTF-8 text; throws AppException when
    // it cannot. Called on a worker thread, so it must not touch objects living on the event loop.
    using AssetReader = std::function<QString(const QString &assetName)>;

    static inline const QString kPublicAsset = QStringLiteral("assets/keys/public_key.pem");
    static inline const QString kPrivateAsset = QStringLiteral("assets/keys/private_key.pem");
    static inline const QString kGeneratedPublicKey = QStringLiteral("auto_generated_public_key2");
    static inline const QString kGeneratedPrivateKey = QStringLiteral("auto_generated_private_key2");

    AppConfig(PreferencesStore &preferences, SecureStore &secureStore, AssetReader assetReader,
              QString executablePath);

    // Fills the keys and the load log. Never throws.
    QCoro::Task<void> loadFromFiles();

    [[nodiscard]] const QString &rsaPublicKey() const { return m_rsaPublicKey; }
    [[nodiscard]] const QString &privateKey() const { return m_privateKey; }
    [[nodiscard]] const QStringList &loadLogs() const { return m_loadLogs; }

    // The application's own assets: the folder beside the executable first, then the Qt resource
    // tree (":/assets/...").
    [[nodiscard]] static AssetReader bundledAssets(const QString &executablePath);
    // Assets under one folder (root + "/" + asset name) only.
    [[nodiscard]] static AssetReader assetsUnder(const QString &root);
    // The executable's folder, then the folder holding the application bundle (two levels above it).
    [[nodiscard]] static QStringList externalSearchFolders(const QString &executablePath);

private:
    QCoro::Task<void> loadFromAssets();
    QCoro::Task<QString> findExternal(QStringList folders, QString fileName);
    QCoro::Task<void> generateAndSaveNewKeys();
    QCoro::Task<std::optional<QString>> readStoredPrivateKey();
    QCoro::Task<void> removeGeneratedKeys();
    void log(const QString &line);

    PreferencesStore &m_preferences;
    SecureStore &m_secureStore;
    AssetReader m_assetReader;
    QString m_executablePath;
    QString m_rsaPublicKey;
    QString m_privateKey;
    QStringList m_loadLogs;
};

} // namespace velmora
