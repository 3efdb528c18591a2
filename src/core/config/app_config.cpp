/*
 * Loads the agent's RSA key pair. Bundled assets are tried first, then key files in folders near
 * the executable. If still no public key is found, a 2048-bit pair is restored from, or generated
 * into, the preferences and secure stores. Disk reads and key generation run on worker threads,
 * and their exceptions are carried back as exception_ptr and raised on the coroutine side.
 * Failures inside loadFromFiles are caught, printed and appended to m_loadLogs rather than
 * propagated.
 */
#include "core/config/app_config.h"

#include "core/error/exceptions.h"
#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"
#include "core/utils/rsa_key_generator.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtConcurrent>

namespace velmora {

namespace {

// noquote keeps the quotes that qDebug puts around strings out of the printed line.
void print(const QString &line) { qDebug().noquote() << line; }

// Strict UTF-8 read; throws AppException naming the file.
QString readUtf8File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll can stop early on a read error, so error() is checked to keep a partial read from
    // passing as the whole file.
    if (file.error() != QFileDevice::NoError)
        throw AppException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // The stateless decoder flags any malformed byte, so invalid UTF-8 is rejected rather than
    // read with replacement characters.
    if (decoder.hasError())
        throw AppException(QStringLiteral("Invalid UTF-8 in %1").arg(path));
    return text;
}

// Work handed to a worker thread hands its exception back instead of throwing across threads.
struct TextResult {
    QString text;
    std::exception_ptr error;
};

// Runs f and keeps either its text or the exception it threw; when f throws, the text stays empty.
template<typename F>
TextResult capture(F &&f)
{
    TextResult result;
    try {
        result.text = f();
    } catch (...) {
        result.error = std::current_exception();
    }
    return result;
}

// Rethrows inside a try so that currentErrorText, called in the catch, describes the stored
// exception as the current one.
QString errorTextOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return currentErrorText();
    }
}

QString parentOf(const QString &path) { return QFileInfo(path).path(); }

// Matches only the SubjectPublicKeyInfo header; a "BEGIN RSA PUBLIC KEY" PEM does not contain this
// text and gives false.
bool isSubjectPublicKeyInfo(const QString &pem)
{
    return pem.contains(QLatin1String("-----BEGIN PUBLIC KEY-----"));
}

} // namespace

AppConfig::AppConfig(PreferencesStore &preferences, SecureStore &secureStore, AssetReader assetReader,
                     QString executablePath)
    : m_preferences(preferences)
    , m_secureStore(secureStore)
    , m_assetReader(std::move(assetReader))
    , m_executablePath(std::move(executablePath))
{
}

// The returned reader throws AppException for a name that is not a regular file under root, before
// any read is tried.
AppConfig::AssetReader AppConfig::assetsUnder(const QString &root)
{
    return [root](const QString &assetName) {
        const QString path = QDir(root).filePath(assetName);
        if (!QFileInfo(path).isFile())
            throw AppException(QStringLiteral("Unable to load asset: ") + assetName);
        return readUtf8File(path);
    };
}

// Looks beside the executable first and then in the Qt resources under ":/", so a file next to the
// binary takes precedence over the bundled one; an empty executable path skips the first step.
AppConfig::AssetReader AppConfig::bundledAssets(const QString &executablePath)
{
    const QString beside = executablePath.isEmpty() ? QString() : parentOf(executablePath);
    return [beside](const QString &assetName) {
        if (!beside.isEmpty()) {
            const QString path = QDir(beside).filePath(assetName);
            if (QFileInfo(path).isFile())
                return readUtf8File(path);
        }
        const QString resource = QStringLiteral(":/") + assetName;
        if (QFileInfo(resource).isFile())
            return readUtf8File(resource);
        throw AppException(QStringLiteral("Unable to load asset: ") + assetName);
    };
}

QStringList AppConfig::externalSearchFolders(const QString &executablePath)
{
    QStringList folders;
    if (executablePath.isEmpty())
        return folders;
    // Inside a macOS bundle the executable sits in Contents/MacOS; the bundle is two levels up.
    const QString ownFolder = parentOf(executablePath);
    folders.append(ownFolder);
    const QString bundle = parentOf(parentOf(ownFolder));
    // For "/Apps/Velmora.app/Contents/MacOS/agent", bundle is "/Apps/Velmora.app" and "/Apps" is
    // added; for "/usr/bin/agent", bundle is "/" and nothing is added.
    if (bundle.size() > 1)
        folders.append(parentOf(bundle));
    return folders;
}

void AppConfig::log(const QString &line) { m_loadLogs.append(line); }

QCoro::Task<void> AppConfig::loadFromFiles()
{
    // Clearing first makes the logs describe this load only, which the foundExternal scan below
    // relies on.
    m_loadLogs.clear();
    try {
        const QStringList folders = externalSearchFolders(m_executablePath);
        // Both keys are cleared so a repeated load never keeps keys from an earlier one.
        m_rsaPublicKey.clear();
        m_privateKey.clear();

        co_await loadFromAssets();

        // An external file is consulted per key only when the asset left that key empty, so an
        // asset key wins over a file beside the executable.
        if (m_rsaPublicKey.isEmpty())
            m_rsaPublicKey = co_await findExternal(folders, QStringLiteral("public_key.pem"));
        if (m_privateKey.isEmpty())
            m_privateKey = co_await findExternal(folders, QStringLiteral("private_key.pem"));

        // Whether an external file was used is recovered from the log wording written by
        // findExternal, so the two texts must stay in step.
        const bool foundExternal = std::any_of(m_loadLogs.cbegin(), m_loadLogs.cend(), [](const QString &line) {
            return line.contains(QLatin1String("Found external"));
        });
        if (!m_rsaPublicKey.isEmpty() && !m_privateKey.isEmpty() && foundExternal) {
            print(QStringLiteral("SYSTEM: Loaded RSA keys from external files"));
            log(QStringLiteral("APP_CONFIG: Successfully loaded RSA keys from external files"));
        }

        // With no public key at all, a pair is restored or generated; a public key without a
        // private one is accepted for verifying only.
        if (m_rsaPublicKey.isEmpty()) {
            log(QStringLiteral("APP_CONFIG: No public key from assets/external, fallback to auto-generation"));
            co_await generateAndSaveNewKeys();
            print(QStringLiteral("SYSTEM: Using auto-generated RSA keys"));
        } else if (m_privateKey.isEmpty()) {
            log(QStringLiteral("APP_CONFIG: Public key loaded for verify; private missing (optional)."));
            print(QStringLiteral("SYSTEM: RSA verify-only (Velmora public key)"));
        }

        // The service's own key is in use: a pair generated earlier must not linger.
        if (isSubjectPublicKeyInfo(m_rsaPublicKey))
            co_await removeGeneratedKeys();
    } catch (...) {
        // Any failure, including a read error rethrown by findExternal, ends the load here and
        // keeps whatever keys were already set.
        const QString error = currentErrorText();
        print(QStringLiteral("APP_CONFIG_SILENT_ERROR: ") + error);
        log(QStringLiteral("APP_CONFIG: Silent global error: ") + error);
    }
}

QCoro::Task<void> AppConfig::loadFromAssets()
{
    try {
        // The reader is copied, so the worker tasks hold their own copy instead of reaching into
        // this object.
        const AssetReader reader = m_assetReader;
        auto readAsset = [reader](const QString &name) { return capture([&] { return reader(name); }); };
        // Futures are named before co_await: GCC 12 destroys a capturing lambda temporary inside a
        // co_await expression twice.
        auto publicRead = QtConcurrent::run(readAsset, kPublicAsset);
        const TextResult publicKey = co_await publicRead;
        auto privateRead = QtConcurrent::run(readAsset, kPrivateAsset);
        const TextResult privateKey = co_await privateRead;
        if (publicKey.error)
            log(QStringLiteral("APP_CONFIG: Asset not found or error: %1: %2")
                    .arg(kPublicAsset, errorTextOf(publicKey.error)));
        if (privateKey.error)
            log(QStringLiteral("APP_CONFIG: Asset not found or error: %1: %2")
                    .arg(kPrivateAsset, errorTextOf(privateKey.error)));
        // A failed read leaves its text empty, so both keys are assigned either way, and an empty
        // one is then searched for externally by loadFromFiles.
        m_rsaPublicKey = publicKey.text;
        m_privateKey = privateKey.text;
        if (!m_rsaPublicKey.isEmpty() && !m_privateKey.isEmpty()) {
            print(QStringLiteral("SYSTEM: Loaded RSA keys from assets/keys/"));
            log(QStringLiteral("APP_CONFIG: Successfully loaded RSA keys from assets/keys/"));
        } else {
            log(QStringLiteral("APP_CONFIG: Assets found empty: public_key length=%1, private_key length=%2")
                    .arg(m_rsaPublicKey.size())
                    .arg(m_privateKey.size()));
        }
    } catch (...) {
        const QString error = currentErrorText();
        print(QStringLiteral("SYSTEM ERROR: Failed to load RSA keys from assets: ") + error);
        log(QStringLiteral("APP_CONFIG: Exception loading from assets: ") + error);
    }
}

// Returns the contents of fileName from the first folder, in order, that holds it, or empty when
// none does; a found file that cannot be read throws to the caller instead of being skipped.
QCoro::Task<QString> AppConfig::findExternal(QStringList folders, QString fileName)
{
    auto search = QtConcurrent::run([folders, fileName] {
        for (const QString &folder : folders) {
            const QString path = QDir(folder).filePath(fileName);
            if (QFileInfo(path).isFile())
                return path;
        }
        return QString();
    });
    const QString hit = co_await search;
    if (hit.isEmpty())
        co_return QString();
    log(QStringLiteral("APP_CONFIG: Found external %1 at %2").arg(fileName, hit));
    auto reading = QtConcurrent::run([hit] { return capture([&] { return readUtf8File(hit); }); });
    const TextResult read = co_await reading;
    if (read.error)
        std::rethrow_exception(read.error);
    co_return read.text;
}

QCoro::Task<std::optional<QString>> AppConfig::readStoredPrivateKey()
{
    // Earlier versions kept the private key in the preferences store, in the clear: move it.
    const std::optional<QString> legacy = m_preferences.getString(kGeneratedPrivateKey);
    std::optional<QString> stored = co_await m_secureStore.read(kGeneratedPrivateKey);
    // A non-empty secure value wins, and the legacy copy only fills a missing or empty one; the
    // preferences entry is removed whenever it exists.
    if (legacy) {
        if ((!stored || stored->isEmpty()) && !legacy->isEmpty()) {
            co_await m_secureStore.write(kGeneratedPrivateKey, *legacy);
            stored = legacy;
        }
        m_preferences.remove(kGeneratedPrivateKey);
    }
    co_return stored;
}

QCoro::Task<void> AppConfig::generateAndSaveNewKeys()
{
    try {
        // A stored pair is reused only when both halves are present and non-empty; otherwise a new
        // pair replaces both, so a lone stored public key is never matched with a fresh private
        // key.
        const std::optional<QString> storedPublic = m_preferences.getString(kGeneratedPublicKey);
        const std::optional<QString> storedPrivate = co_await readStoredPrivateKey();
        RsaKeyPair pair;
        if (storedPublic && !storedPublic->isEmpty() && storedPrivate && !storedPrivate->isEmpty()) {
            log(QStringLiteral("APP_CONFIG: Restored existing auto-generated keypair"));
            pair = {*storedPublic, *storedPrivate};
        } else {
            print(QStringLiteral(u"APP_CONFIG: Đang khởi tạo mã định danh duy nhất cho máy này (RSA 2048)..."));
            log(QStringLiteral("APP_CONFIG: Generating new keypair..."));
            struct Generated {
                RsaKeyPair pair;
                std::exception_ptr error;
            };
            // Generation runs on the pool, off the calling thread, and its exception comes back
            // inside Generated.
            auto generation = QtConcurrent::run([] {
                Generated g;
                try {
                    g.pair = RsaKeyGenerator::generate(2048);
                } catch (...) {
                    g.error = std::current_exception();
                }
                return g;
            });
            const Generated generated = co_await generation;
            if (generated.error)
                std::rethrow_exception(generated.error);
            pair = generated.pair;
            // The public half goes to preferences and the private half to the secure store, where
            // the restore check above looks for them.
            m_preferences.setString(kGeneratedPublicKey, pair.publicKeyPem);
            co_await m_secureStore.write(kGeneratedPrivateKey, pair.privateKeyPem);
            print(QStringLiteral(u"APP_CONFIG: Đã tạo xong mã định danh mới."));
            log(QStringLiteral("APP_CONFIG: Generated and saved new keypair successfully"));
        }
        // The keys are set only after storage succeeded, so a failure leaves the public key empty
        // for loadFromFiles.
        m_rsaPublicKey = pair.publicKeyPem;
        m_privateKey = pair.privateKeyPem;
    } catch (...) {
        const QString error = currentErrorText();
        // C++ exceptions carry no stack trace; the second line names where the failure surfaced.
        print(QStringLiteral("GENERATE_KEY_ERROR: ") + error + QStringLiteral("\nat AppConfig::generateAndSaveNewKeys"));
        log(QStringLiteral("APP_CONFIG: Generation error: ") + error);
    }
}

// Removes both preference entries, including any legacy private key, as well as the secure copy,
// so a later fallback finds no stored pair and generates a new one.
QCoro::Task<void> AppConfig::removeGeneratedKeys()
{
    m_preferences.remove(kGeneratedPublicKey);
    m_preferences.remove(kGeneratedPrivateKey);
    co_await m_secureStore.remove(kGeneratedPrivateKey);
}

} // namespace velmora
