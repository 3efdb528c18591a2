/*
 * Shared fixture for the local API endpoint tests. It provides an in-memory LocalApiContext whose
 * fields tests set directly, plus helpers that decode endpoint replies, build request bodies and
 * create files on disk. The fake's image cache has a render hook that only records each requested
 * path under a mutex and produces no output, so tests read rendered() to see which images were
 * warmed. A test builds LocalApiEndpoints over the fake, waits for a call, and passes the ApiReply
 * to decode before checking status and JSON members.
 */
#pragma once
#include "core/media/image_variant_cache.h"
#include "features/tunnel/data/local_api/local_api_context.h"
#include "features/tunnel/data/local_api/local_api_endpoints.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace velmora {

// The server state the endpoints see, held in memory.
class FakeLocalApiContext : public LocalApiContext
{
public:
    // Builds the cache from two paths under cacheDir, "/v2" then "/v1", in that order as
    // constructor arguments.
    explicit FakeLocalApiContext(const QString &cacheDir)
        : m_cache(std::make_unique<ImageVariantCache>(cacheDir + QStringLiteral("/v2"), cacheDir + QStringLiteral("/v1")))
    {
        // The lock guards m_rendered against rendered() reading it on the test thread while
        // renders run. Returning std::nullopt yields no image data; only the path is kept.
        m_cache->setRenderFunction([this](const QString &path) -> std::optional<QMap<int, QByteArray>> {
            const QMutexLocker lock(&m_renderedLock);
            m_rendered.insert(path);
            return std::nullopt;
        });
    }

    [[nodiscard]] QStringList watchFolders() const override { return m_watchFolders; }
    [[nodiscard]] QStringList whitelist() const override { return m_whitelist; }
    [[nodiscard]] std::optional<QString> mainTunnelUrl() const override { return m_tunnelUrl; }
    [[nodiscard]] std::optional<QString> sharedFoldersJson() const override { return m_sharedFoldersJson; }
    void updateWhitelist(const QStringList &whitelist) override
    {
        m_whitelist = whitelist;
        // Counts calls, so a test can tell whether an endpoint pushed a new whitelist.
        ++m_whitelistUpdates;
    }
    ImageVariantCache &variantCache() override { return *m_cache; }
    void log(const QString &line) override { m_log.append(line); }

    // Returns a copy taken under the lock, so callers can compare it while renders keep inserting.
    [[nodiscard]] QSet<QString> rendered()
    {
        const QMutexLocker lock(&m_renderedLock);
        return m_rendered;
    }

    // Public so each test can set the server state directly before calling an endpoint.
    QStringList m_watchFolders;
    QStringList m_whitelist;
    std::optional<QString> m_tunnelUrl;
    std::optional<QString> m_sharedFoldersJson;
    int m_whitelistUpdates = 0;
    QStringList m_log;

private:
    // Declared before the cache so that renders still running while it shuts down find them alive.
    QMutex m_renderedLock;
    QSet<QString> m_rendered;
    std::unique_ptr<ImageVariantCache> m_cache;
};

// A decoded reply: status, the JSON body and its top-level member names in order.
struct Reply
{
    int status = 0;
    OrderedJson json;

    // value() falls back to the default only when the member is absent, so an error reply without
    // "success" reads as false.
    [[nodiscard]] bool success() const { return json.value("success", false); }
    [[nodiscard]] QString message() const { return QString::fromStdString(json.value("message", std::string())); }
    // at() throws when "data" is absent, so only call this on replies built with a data member.
    [[nodiscard]] const OrderedJson &data() const { return json.at("data"); }
};

inline Reply decode(const ApiReply &reply)
{
    // parse() throws on a body that is not JSON, which fails the calling test.
    return {reply.status, OrderedJson::parse(reply.body.toStdString())};
}

inline QStringList keysOf(const OrderedJson &object)
{
    QStringList keys;
    // OrderedJson iterates in insertion order, so the list shows the order in which the endpoint
    // wrote members.
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

inline QString str(const OrderedJson &value)
{
    return QString::fromStdString(value.get<std::string>());
}

inline OrderedJson bodyWith(const char *member, const QString &value)
{
    OrderedJson j;
    j[member] = value.toStdString();
    return j;
}

inline QString text(const OrderedJson &j)
{
    return QString::fromStdString(j.dump());
}

inline void makeDir(const QString &path)
{
    // A failing QVERIFY returns only from this helper; the failure is still recorded against the
    // running test.
    QVERIFY2(QDir().mkpath(path), qPrintable(path));
}

inline void writeFile(const QString &path, const QByteArray &content = QByteArrayLiteral("data"))
{
    // Parent folders are created first, so nested fixture paths can be written in a single call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

} // namespace velmora
