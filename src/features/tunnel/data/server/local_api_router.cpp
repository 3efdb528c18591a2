/*
 * Turns each HTTP request into a local API reply. handle decodes the body as UTF-8, checks the
 * X-Signature against the configured public key, applies the rate limiter, and then calls route.
 * route answers the open endpoints itself. It sends signed endpoints to m_endpoints after a method
 * and signature check, and /file/ paths to FileServing's download handler. Any other GET goes to
 * the public image lookup, which is memoized per watch-folder and whitelist setting.
 */
#include "features/tunnel/data/server/local_api_router.h"

#include "core/error/exceptions.h"
#include "core/utils/rsa_utils.h"
#include "features/tunnel/data/local_api/local_api_context.h"
#include "features/tunnel/data/server/uri_text.h"

namespace velmora {

LocalApiRouter::LocalApiRouter(LocalApiContext &context, const LocalApiSettings &settings)
    : m_context(context)
    , m_appVersion(settings.appVersion)
    , m_publicKey(settings.publicKey)
    , m_endpoints(context)
    , m_files(context)
    , m_limiter(settings.rateLimitPerSecond, settings.clock)
{
}

QString LocalApiRouter::chooseSignature(const QList<QByteArray> &values)
{
    // Scans the X-Signature headers from the last one backwards and takes the first that is
    // neither empty nor the literal placeholder. If every header fails that test, the first value
    // is used, and no header gives an empty string. For example, ["abc", "{{authToken}}"] picks
    // "abc".
    for (auto it = values.crbegin(); it != values.crend(); ++it) {
        if (!it->isEmpty() && *it != "{{authToken}}")
            return QString::fromUtf8(*it);
    }
    return values.isEmpty() ? QString() : QString::fromUtf8(values.first());
}

ApiReply LocalApiRouter::unauthorized()
{
    return ApiReply::failure(QStringLiteral("Unauthorized: Missing or invalid signature"), 401);
}

ApiReply LocalApiRouter::methodNotAllowed()
{
    return ApiReply::failure(QStringLiteral("Method not allowed"), 405);
}

bool LocalApiRouter::verify(const QString &path, const QString &body, const QString &signature)
{
    // Only /api/ paths are logged. File and image requests, which route never requires to be
    // signed, pass silently.
    const bool api = path.startsWith(QLatin1String("/api/"));
    if (signature.isEmpty()) {
        if (api)
            m_context.log(QStringLiteral("AUTH: No signature provided for request path: ") + path);
        return false;
    }
    // With no key, nothing verifies, so every signed endpoint answers 401.
    if (m_publicKey.isEmpty()) {
        m_context.log(QStringLiteral("AUTH ERROR: Public key is empty!"));
        return false;
    }
    // The signature is checked against the decoded body text, not the raw bytes.
    const bool valid = RSAUtils::verifySignature(m_publicKey, body, signature);
    if (api) {
        for (const QString &line : RSAUtils::signatureCheckLogLines(m_publicKey, signature, valid))
            m_context.log(line);
    }
    return valid;
}

std::optional<QString> LocalApiRouter::publicImagePath(const QByteArray &rawPath)
{
    // Bounded memo: once it reaches 4096 entries it is emptied and refilled.
    constexpr qsizetype kMemoCap = 4096;
    QStringList watchFolders = m_context.watchFolders();
    QStringList whitelist = m_context.whitelist();
    // Both lists decide servability, so any change to either, compared by value on every call,
    // discards every cached answer.
    if (watchFolders != m_memoWatchFolders || whitelist != m_memoWhitelist || m_publicPaths.size() >= kMemoCap) {
        m_publicPaths.clear();
        m_memoWatchFolders = std::move(watchFolders);
        m_memoWhitelist = std::move(whitelist);
    }
    if (const auto hit = m_publicPaths.constFind(rawPath); hit != m_publicPaths.cend())
        return *hit;
    std::optional<QString> file = FileServing::publicImagePath(rawPath, m_memoWatchFolders, m_memoWhitelist);
    // Misses are memoized as nullopt too, so a repeated unknown path skips decoding and checks.
    // Whether the file exists is left to serveFile.
    m_publicPaths.insert(rawPath, file);
    return file;
}

QCoro::Task<ApiReply> LocalApiRouter::handle(HttpRequest request)
{
    const QString path = QString::fromUtf8(request.path());
    const QString signature = chooseSignature(request.headerValues("X-Signature"));
    // Invalid UTF-8 is refused before any signature check or rate counting.
    const std::optional<QString> body = UriText::decodeUtf8(request.body);
    if (!body)
        co_return ApiReply::failure(QStringLiteral("Invalid request body encoding"), 400);
    // Every request is verified, even one that needs no signature, because auth/verify reports the
    // result.
    const bool valid = verify(path, *body, signature);
    // A request over the limit gets a 429 whatever its path or signature, before routing.
    if (!m_limiter.tryAcquire(path))
        co_return ApiReply::failure(QStringLiteral("Too Many Requests (Limit: %1/s)").arg(m_limiter.limit()), 429);
    co_return co_await route(std::move(request), path, *body, valid);
}

QCoro::Task<ApiReply> LocalApiRouter::route(HttpRequest request, QString path, QString body, bool valid)
{
    const QByteArray method = request.method;
    const bool get = method == "GET";
    const bool post = method == "POST";
    const bool del = method == "DELETE";

    if (path == QLatin1String("/healthcheck")) {
        if (!get)
            co_return methodNotAllowed();
        OrderedJson j;
        j["status"] = "ok";
        // An empty configured version is reported as "0.0.0".
        j["version"] = toStd(m_appVersion.isEmpty() ? QStringLiteral("0.0.0") : m_appVersion);
        j["platform"] = "macos";
        co_return ApiReply::json(j);
    }
    if (path == QLatin1String("/api/v1/auth/verify")) {
        if (!post)
            co_return methodNotAllowed();
        OrderedJson j;
        j["success"] = valid;
        j["authorized"] = valid;
        j["message"] = valid ? "Authorized" : "Unauthorized";
        co_return ApiReply::json(j);
    }
    if (path == QLatin1String("/api/v1/auth/callback")) {
        if (!post)
            co_return methodNotAllowed();
        // Always a 400 for POST; this endpoint does no work over HTTP.
        co_return ApiReply::failure(QStringLiteral("Handled via deep link"), 400);
    }
    if (path == QLatin1String("/api/v1/auth/sign")) {
        if (!post)
            co_return methodNotAllowed();
        OrderedJson j;
        j["success"] = true;
        j["message"] = "Sign request received";
        co_return ApiReply::json(j);
    }
    if (path == QLatin1String("/api/v1/status")) {
        if (!get)
            co_return methodNotAllowed();
        OrderedJson j;
        j["success"] = true;
        j["status"] = "online";
        co_return ApiReply::json(j);
    }

    // Signed endpoints: the method is checked first, then the signature.
    struct Signed
    {
        const char *path;
        bool allowed;
    };
    // allowed is worked out from the method up front. For example, whitelist/delete accepts DELETE
    // or POST.
    const Signed signedRoutes[] = {
        {"/api/v1/files", post},
        {"/api/v1/search", post},
        {"/api/v1/whitelist", post},
        {"/api/v1/whitelist/list", get},
        {"/api/v1/whitelist/delete", del || post},
        {"/api/v1/whitelist/clear", del || post},
        {"/api/v1/create-folder", post},
    };
    for (const Signed &r : signedRoutes) {
        if (path != QLatin1String(r.path))
            continue;
        // A wrong method wins over a bad signature, so an unsigned GET to /api/v1/files gets 405,
        // not 401.
        if (!r.allowed)
            co_return methodNotAllowed();
        if (!valid)
            co_return unauthorized();
        if (path == QLatin1String("/api/v1/files"))
            co_return co_await m_endpoints.listFiles(body);
        if (path == QLatin1String("/api/v1/search"))
            co_return co_await m_endpoints.search(body);
        if (path == QLatin1String("/api/v1/whitelist"))
            co_return m_endpoints.addToWhitelist(body);
        if (path == QLatin1String("/api/v1/whitelist/list"))
            co_return m_endpoints.listWhitelist();
        if (path == QLatin1String("/api/v1/whitelist/delete"))
            co_return m_endpoints.deleteFromWhitelist(body);
        if (path == QLatin1String("/api/v1/whitelist/clear"))
            co_return m_endpoints.clearWhitelist();
        // The only entry left in the table is create-folder.
        co_return co_await m_endpoints.createFolder(body);
    }

    if (path.startsWith(QLatin1String("/file/"))) {
        if (!get)
            co_return methodNotAllowed();
        co_return co_await m_files.handleFileDownload(std::move(request));
    }
    // Any non-GET to an unknown path is a plain 404.
    if (!get)
        co_return ApiReply::failure(QStringLiteral("Endpoint not found"), 404);
    // Any other GET is tried as a public image path. The raw, still-encoded path is the memo key.
    const std::optional<QString> file = publicImagePath(request.path());
    if (!file)
        co_return ApiReply::failure(QStringLiteral("Endpoint not found or Access Denied"), 404);
    // serveFile is called directly here rather than through handleFileDownload, so its exceptions
    // are caught locally.
    try {
        co_return co_await m_files.serveFile(*file, std::move(request));
    } catch (...) {
        // A variant that could not be written, before any of the reply went out.
        co_return ApiReply::failure(currentErrorText(), 500);
    }
}

} // namespace velmora
