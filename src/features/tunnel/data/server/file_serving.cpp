/*
 * Decides which files the local server may hand out and builds the replies for them.
 * publicImagePath decodes, checks and resolves public image paths. download parses the older
 * /file/ form, mapping its first segment to a watch folder before the same whitelist test. Both
 * end in serveFile, which reads the file's status once and serves one of three things: a cached or
 * freshly made JPEG variant when a positive width is asked for, otherwise the file itself, or a
 * 304 when the client's ETag matches. File replies carry a path for the sender rather than the
 * bytes.
 */
#include "features/tunnel/data/server/file_serving.h"

#include "core/error/exceptions.h"
#include "core/media/image_variant_cache.h"
#include "core/media/velmora_image_formats.h"
#include "core/platform/file_status.h"
#include "core/utils/agent_path.h"
#include "features/tunnel/data/local_api/local_api_context.h"
#include "features/tunnel/data/local_api/serving_rules.h"
#include "features/tunnel/data/server/uri_text.h"

#include <QFile>
#include <QLocale>

#include <cmath>

namespace velmora {

namespace {

// The cache refreshes a served variant's time once it is a day old, so the prune keeps it.

const QByteArray kAllowOrigin = QByteArrayLiteral("access-control-allow-origin");

// Prints a sign and then the magnitude in hex rather than a two's-complement pattern, so -255
// becomes "-ff" and 255 becomes "ff".
QString signedHex(qint64 value)
{
    return value < 0 ? QStringLiteral("-") + QString::number(-value, 16) : QString::number(value, 16);
}

// A 304 has no body but repeats cache-control and the validator, so the client can renew its
// stored copy.
ApiReply notModified(const QString &tag, const char *cacheControl)
{
    ApiReply reply;
    reply.status = 304;
    reply.emptyBody = true;
    reply.headers = {{kAllowOrigin, "*"},
                     {"cache-control", cacheControl},
                     {"etag", tag.toUtf8()}};
    return reply;
}

// The reply names the file instead of holding its bytes. Last-Modified is the source file's time
// even when path is a resized variant.
ApiReply fileReply(const QString &path, qint64 size, const QByteArray &contentType, const char *cacheControl,
                   const QString &tag, const QDateTime &lastModified)
{
    ApiReply reply;
    reply.contentType = contentType;
    reply.filePath = path;
    reply.fileSize = size;
    reply.headers = {{kAllowOrigin, "*"},
                     {"cache-control", cacheControl},
                     {"etag", tag.toUtf8()},
                     {"last-modified", FileServing::httpDate(lastModified)}};
    return reply;
}

ApiReply fileNotFound()
{
    ApiReply reply;
    reply.status = 404;
    reply.body = QByteArrayLiteral("File not found");
    reply.contentType = QByteArrayLiteral("text/plain; charset=utf-8");
    return reply;
}

// Several If-None-Match headers are joined into one comma list, the same shape as a single header
// listing several tags, so matchesEtag parses one form. Returns nullopt when the header is absent.
std::optional<QByteArray> ifNoneMatchOf(const HttpRequest &request)
{
    const QList<QByteArray> values = request.headerValues("if-none-match");
    if (values.isEmpty())
        return std::nullopt;
    return values.join(',');
}

} // namespace

std::optional<QString> FileServing::publicImagePath(QByteArrayView rawPath, const QStringList &watchFolders,
                                                    const QStringList &whitelist)
{
    // Decoding comes before the traversal and extension checks, so percent-encoded dots or
    // separators are checked in their decoded form. An undecodable path is rejected.
    const std::optional<QString> decoded = UriText::decodeComponent(rawPath);
    if (!decoded || AgentPath::hasTraversal(*decoded) || !VelmoraImageFormats::isSupported(*decoded))
        return std::nullopt;
    const std::optional<QString> root = AgentPath::findRoot(*decoded, watchFolders);
    if (!root)
        return std::nullopt;
    const QString path = AgentPath::resolveUnder(*decoded, *root);
    // Lying under a watch folder is not enough: the resolved file must also pass the whitelist
    // rule for that root.
    if (!ServingRules::isServable(path, *root, whitelist))
        return std::nullopt;
    return path;
}

QCoro::Task<ApiReply> FileServing::serveFile(QString filePath, HttpRequest request)
{
    // One status read; the file itself is opened only by the sending thread.
    const FileStatus info(filePath);
    // Missing files, directories and anything else that is not a regular file get a plain 404.
    if (!info.regular)
        co_return fileNotFound();
    const QByteArray contentType = contentTypeFor(filePath);
    const QDateTime lastModified = info.modified();
    const std::optional<QByteArray> ifNoneMatch = ifNoneMatchOf(request);

    const std::optional<QString> widthText = UriText::queryValue(request.query(), "w");
    const std::optional<qint64> width = widthText ? UriText::parseInt(*widthText) : std::nullopt;
    // A width is used only when it parses, is positive and the extension maps to an image type.
    // w=0, w=-5, w=abc, or a width on a .bin file all fall through to the full file.
    if (width && *width > 0 && contentType.startsWith("image/")) {
        // Widths are clamped to 2^30 before the int cast so the narrowing cannot wrap. The snapped
        // width, not the requested one, goes into the tag and the cache lookup, so requests that
        // snap alike share a variant.
        const int snapped = ImageVariantCache::snapWidth(int(std::min<qint64>(*width, 1 << 30)));
        const QString key = ImageVariantCache::sourceKey(filePath, info.mtimeMs, info.size);
        // The variant tag is built from the source's path, mtime and size plus the width. A 304
        // can therefore be answered before the cache is consulted at all.
        const QString tag = variantEtag(key, snapped);
        if (matchesEtag(ifNoneMatch, tag))
            co_return notModified(tag, kVariantCacheControl);
        // Hot path: a variant already on disk costs one more status read, no worker round trip.
        ImageVariantCache &cache = m_context.variantCache();
        // Variants are always sent as image/jpeg, whatever the source's own type.
        if (const auto cached = cache.cachedVariant(key, snapped))
            co_return fileReply(cached->file, cached->size, QByteArrayLiteral("image/jpeg"), kVariantCacheControl, tag,
                                lastModified);
        const std::optional<QString> variant = co_await cache.variant(filePath, snapped);
        // If no variant comes back, or its file is not a regular file, control falls through to
        // the full-size file under the full-size tag.
        if (variant) {
            const FileStatus variantInfo(*variant);
            if (variantInfo.regular)
                co_return fileReply(*variant, variantInfo.size, QByteArrayLiteral("image/jpeg"), kVariantCacheControl,
                                    tag, lastModified);
        }
    }

    // For example, mtime 1000 ms and size 255 give the tag "\"3e8-ff\"".
    const QString tag = fullSizeEtag(info.mtimeMs, info.size);
    if (matchesEtag(ifNoneMatch, tag))
        co_return notModified(tag, kFullSizeCacheControl);
    co_return fileReply(filePath, info.size, contentType, kFullSizeCacheControl, tag, lastModified);
}

QCoro::Task<ApiReply> FileServing::handleFileDownload(HttpRequest request)
{
    // Any exception from parsing, folder mapping or serving, including a failed variant write,
    // becomes a 500 carrying currentErrorText().
    try {
        co_return co_await download(std::move(request));
    } catch (...) {
        co_return ApiReply::failure(currentErrorText(), 500);
    }
}

QCoro::Task<ApiReply> FileServing::download(HttpRequest request)
{
    const QString invalidPath = QStringLiteral("Invalid path");
    QByteArray rest = request.path();
    const qsizetype at = rest.indexOf("/file/");
    // Only the first "/file/" is cut, wherever it is, so "/file/wedding_day/a%20b.jpg" leaves
    // "wedding_day/a%20b.jpg".
    if (at >= 0)
        rest.remove(at, 6);
    QList<QByteArray> parts = rest.split('/');
    // Empty segments from doubled or trailing slashes are dropped, so "a//b/" gives ["a","b"].
    // With no segment left the request is a 400.
    parts.removeAll(QByteArray());
    if (parts.isEmpty())
        co_return ApiReply::failure(invalidPath, 400);

    // The folder key stays percent-encoded and is compared as is. Only the remainder is decoded,
    // and invalid encoding there throws, which handleFileDownload turns into a 500.
    const QString folderKey = QString::fromUtf8(parts.takeFirst());
    const std::optional<QString> relative = UriText::decodeComponent(parts.join('/'));
    if (!relative)
        throw AppException(QStringLiteral("Invalid percent-encoding in path"));
    // A remainder that starts with "/" after decoding, as an encoded %2F would, is refused along
    // with traversal.
    if (AgentPath::hasTraversal(*relative) || relative->startsWith(QLatin1Char('/')))
        co_return ApiReply::failure(invalidPath, 400);

    const QStringList watchFolders = m_context.watchFolders();
    std::optional<QString> root;
    // Legacy slugs are tried against all watch folders first. Only when none matches is the key
    // compared with the folder path itself, with or without one trailing slash.
    for (const QString &folder : watchFolders) {
        if (ServingRules::legacySlug(folder) == folderKey) {
            root = folder;
            break;
        }
    }
    if (!root) {
        for (const QString &folder : watchFolders) {
            if (folder == folderKey || (folder.endsWith(QLatin1Char('/')) && folder.chopped(1) == folderKey)) {
                root = folder;
                break;
            }
        }
    }
    if (!root)
        co_return ApiReply::failure(QStringLiteral("Folder mapping not found"), 404);

    const QString filePath = *root + QLatin1Char('/') + *relative;
    // A second, path-based containment check on the joined path, after the textual traversal test.
    if (!AgentPath::isWithin(filePath, *root))
        co_return ApiReply::failure(invalidPath, 400);
    if (!ServingRules::isServable(filePath, *root, m_context.whitelist()))
        co_return ApiReply::failure(QStringLiteral("Access denied: Folder not whitelisted"), 403);
    co_return co_await serveFile(filePath, std::move(request));
}

bool FileServing::matchesEtag(const std::optional<QByteArray> &ifNoneMatch, const QString &tag)
{
    if (!ifNoneMatch)
        return false;
    const QByteArray wanted = tag.toUtf8();
    // Each comma-separated entry is trimmed. "*" matches anything, and a weak copy also matches:
    // W/"3e8-ff" matches the tag "3e8-ff" with its quotes.
    for (const QByteArray &item : ifNoneMatch->split(',')) {
        const QByteArray t = item.trimmed();
        if (t == "*" || t == wanted || t == "W/" + wanted)
            return true;
    }
    return false;
}

QByteArray FileServing::contentTypeFor(const QString &path)
{
    // Backslashes become slashes before taking the basename. The extension is compared
    // lower-cased, so "IMG.JPG" is image/jpeg, and a name with no dot is application/octet-stream.
    const QString name = AgentPath::basename(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))
        return QByteArrayLiteral("image/jpeg");
    if (ext == QLatin1String(".png"))
        return QByteArrayLiteral("image/png");
    if (ext == QLatin1String(".gif"))
        return QByteArrayLiteral("image/gif");
    if (ext == QLatin1String(".webp"))
        return QByteArrayLiteral("image/webp");
    return QByteArrayLiteral("application/octet-stream");
}

QString FileServing::fullSizeEtag(qint64 mtimeMs, qint64 size)
{
    return QLatin1Char('"') + signedHex(mtimeMs) + QLatin1Char('-') + signedHex(size) + QLatin1Char('"');
}

QString FileServing::variantEtag(const QString &sourceKey, int width)
{
    // For example, source key K with width 640 gives "\"K-w640\"".
    return QLatin1Char('"') + sourceKey + QStringLiteral("-w") + QString::number(width) + QLatin1Char('"');
}

QByteArray FileServing::httpDate(const QDateTime &time)
{
    // The C locale keeps English day and month names whatever the system locale is, as the HTTP
    // date format requires.
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

} // namespace velmora
