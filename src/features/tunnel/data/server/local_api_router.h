#pragma once
#include <QList>
#include <QPair>

#include "features/tunnel/data/datasources/local_api_settings.h"
#include "features/tunnel/data/local_api/api_reply.h"
#include "features/tunnel/data/local_api/local_api_endpoints.h"
#include "features/tunnel/data/server/file_serving.h"
#include "features/tunnel/data/server/http_request.h"
#include "features/tunnel/data/server/rate_limiter.h"

#include <QHash>

#include <QCoro/QCoroTask>

namespace velmora {

class LocalApiContext;

// Decides the reply to one request on the event loop: signature check and its log lines, the
// per-path rate limit, then the routing table.
class LocalApiRouter
{
public:
    LocalApiRouter(LocalApiContext &context, const LocalApiSettings &settings);

    QCoro::Task<ApiReply> handle(HttpRequest request);

    // The last value that is neither empty nor the "{{authToken}}" placeholder; else the first
    // value; else empty.
    [[nodiscard]] static QString chooseSignature(const QList<QByteArray> &values);
    [[nodiscard]] static ApiReply unauthorized();
    [[nodiscard]] static ApiReply methodNotAllowed();

private:
    bool verify(const QString &path, const QString &body, const QString &signature);
    QCoro::Task<ApiReply> route(HttpRequest request, QString path, QString body, bool valid);

    std::optional<QString> publicImagePath(const QByteArray &rawPath);

    LocalApiContext &m_context;
    QString m_appVersion;
    QString m_publicKey;
    LocalApiEndpoints m_endpoints;
    FileServing m_files;
    RateLimiter m_limiter;
    // Request path -> file for the current lists: browsers fetch the same images over and over, and
    // the mapping is pure text work. Dropped whenever either list changes.
    QStringList m_memoWatchFolders;
    QStringList m_memoWhitelist;
    QHash<QByteArray, std::optional<QString>> m_publicPaths;
};

} // namespace velmora
