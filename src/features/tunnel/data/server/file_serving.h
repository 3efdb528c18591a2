#pragma once
#include <QList>
#include <QPair>

#include "features/tunnel/data/local_api/api_reply.h"
#include "features/tunnel/data/server/http_request.h"

#include <QDateTime>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

class LocalApiContext;

// Files handed to clients without a signature: public image paths (the file's own absolute path
// as the URL path) and the older "/file/<folder slug>/<relative path>" form. Who may be served is
// decided by the watch folders and the whitelist; replies carry validators so browsers revalidate
// with a status read and no file access.
class FileServing
{
public:
    static constexpr auto kFullSizeCacheControl = "public, max-age=86400";
    static constexpr auto kVariantCacheControl = "public, max-age=3600";

    explicit FileServing(LocalApiContext &context) : m_context(context) {}

    // The file a request path names when it is a supported image under a watch folder that may be
    // served, rebuilt on the watch folder's own spelling; nullopt otherwise.
    [[nodiscard]] static std::optional<QString> publicImagePath(QByteArrayView rawPath, const QStringList &watchFolders,
                                                                const QStringList &whitelist);

    // The file (or, with a positive "w" query on an image, its resized variant) with its
    // validators, or 304 when the client's copy is current. Throws when a variant cannot be written.
    QCoro::Task<ApiReply> serveFile(QString filePath, HttpRequest request);
    // GET /file/...; answers every error itself.
    QCoro::Task<ApiReply> handleFileDownload(HttpRequest request);

    [[nodiscard]] static bool matchesEtag(const std::optional<QByteArray> &ifNoneMatch, const QString &tag);
    [[nodiscard]] static QByteArray contentTypeFor(const QString &path);
    [[nodiscard]] static QString fullSizeEtag(qint64 mtimeMs, qint64 size);
    [[nodiscard]] static QString variantEtag(const QString &sourceKey, int width);
    [[nodiscard]] static QByteArray httpDate(const QDateTime &time);

private:
    QCoro::Task<ApiReply> download(HttpRequest request);

    LocalApiContext &m_context;
};

} // namespace velmora
