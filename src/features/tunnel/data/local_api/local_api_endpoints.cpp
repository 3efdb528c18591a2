/*
 * Implements the signed API handlers on top of LocalApiContext. Each handler parses its body with
 * RequestBody and reads the current watch folders, whitelist and tunnel URL from the context. It
 * then either answers at once or passes the blocking file-system work of FolderListing,
 * FolderSearch or CreateFolderJob to runOnWorker and awaits the result. Exceptions caught in a
 * handler become errorReply's 500. The whitelist handlers read the whole list, change it and store
 * it back through updateWhitelist.
 */
#include "features/tunnel/data/local_api/local_api_endpoints.h"

#include "core/error/exceptions.h"
#include "core/media/image_variant_cache.h"
#include "core/utils/agent_path.h"
#include "features/tunnel/data/local_api/create_folder_job.h"
#include "features/tunnel/data/local_api/folder_listing.h"
#include "features/tunnel/data/local_api/folder_search.h"
#include "core/async/run_on_worker.h"
#include "features/tunnel/data/local_api/request_body.h"
#include "features/tunnel/data/local_api/serving_rules.h"
#include "features/tunnel/data/local_api/shared_folder_ids.h"

#include <QCoro/QCoroFuture>

#include <QTimer>

namespace velmora {

namespace {

// The success envelope: {"success": true, "data": ...}.
ApiReply dataReply(OrderedJson data)
{
    OrderedJson j;
    j["success"] = true;
    j["data"] = std::move(data);
    return ApiReply::json(j);
}

ApiReply messageReply(const char *message)
{
    OrderedJson j;
    j["success"] = true;
    j["message"] = message;
    return ApiReply::json(j);
}

ApiReply errorReply()
{
    // Takes the text of the exception currently being handled, which is why every caller is a
    // catch block.
    return ApiReply::failure(currentErrorText(), 500);
}

// Entries in configured watch-folder order. "id" is present only where the shared_folders_v1 text
// gives the folder one.
OrderedJson watchFolderList(const QStringList &watchFolders, const QHash<QString, QString> &ids)
{
    OrderedJson list = OrderedJson::array();
    for (const QString &folder : watchFolders) {
        OrderedJson entry;
        entry["name"] = AgentPath::basename(folder).toStdString();
        entry["path"] = folder.toStdString();
        entry["type"] = "folder";
        if (const auto id = ids.constFind(folder); id != ids.cend())
            entry["id"] = id->toStdString();
        list.push_back(std::move(entry));
    }
    return list;
}

// Queued once the current request has been answered, so the warm-up never delays the reply.
void warmAfterReply(ImageVariantCache &cache, const QStringList &images)
{
    // The cache is the timer's context object, so the prewarm runs in the cache's thread, and Qt
    // drops the call if the cache is gone first. The image list is copied into the lambda.
    QTimer::singleShot(0, &cache, [cache = &cache, images] { cache->prewarm(images); });
}

} // namespace

QCoro::Task<ApiReply> LocalApiEndpoints::listFiles(QString body)
{
    try {
        const RequestBody request(body);
        const QString path = request.text("path").value_or(QString());
        const QStringList watchFolders = m_context.watchFolders();
        // A missing or empty path answers with the list of watch folders instead of a listing.
        if (path.isEmpty())
            co_return dataReply(watchFolderList(watchFolders, SharedFolderIds::parse(m_context.sharedFoldersJson())));

        const std::optional<QString> root = AgentPath::findRoot(path, watchFolders);
        // A path outside every watch folder is refused before the file system is touched.
        if (!root)
            co_return ApiReply::failure(QStringLiteral("Access denied: Folder not found in Watch Folders"), 404);
        const QString folder = AgentPath::resolveUnder(path, *root);
        const QStringList whitelist = m_context.whitelist();
        const std::optional<QString> tunnelUrl = m_context.mainTunnelUrl();

        const QString rootFolder = *root;
        // The lambda captures copies of every value, so the worker reads nothing from the context.
        auto listing = runOnWorker([folder, rootFolder, whitelist, tunnelUrl] {
            return FolderListing::list(folder, rootFolder, whitelist, tunnelUrl);
        });
        FolderListing::Result listed = co_await std::move(listing);
        if (!listed.folderExists)
            co_return ApiReply::failure(QStringLiteral("Directory not found"), 404);
        // Servability is checked once for the listed folder, not per image. Only then are its
        // images warmed.
        if (!listed.images.isEmpty() && ServingRules::isServable(folder, *root, whitelist))
            warmAfterReply(m_context.variantCache(), listed.images);
        co_return dataReply(std::move(listed.entries));
    } catch (...) {
        co_return errorReply();
    }
}

QCoro::Task<ApiReply> LocalApiEndpoints::search(QString body)
{
    try {
        const RequestBody request(body);
        // The query comes from the same "path" member the listing uses.
        const QString query = request.text("path").value_or(QString());
        // Folder IDs are parsed again on each request, and the FolderSearch is copied into the
        // worker lambda.
        const FolderSearch folders(m_context.watchFolders(), SharedFolderIds::parse(m_context.sharedFoldersJson()));
        auto searching = runOnWorker([folders, query] { return folders.search(query); });
        OrderedJson found = co_await std::move(searching);
        co_return dataReply(found);
    } catch (...) {
        co_return errorReply();
    }
}

ApiReply LocalApiEndpoints::addToWhitelist(const QString &body)
{
    try {
        const RequestBody request(body);
        const std::optional<QString> path = request.text("path");
        if (!path)
            return ApiReply::failure(QStringLiteral("Path missing"), 400);
        QStringList whitelist = m_context.whitelist();
        // Adding a path already present stores nothing and announces nothing, but still answers
        // success.
        if (!whitelist.contains(*path)) {
            whitelist.append(*path);
            m_context.updateWhitelist(whitelist);
        }
        return messageReply("Added to whitelist");
    } catch (...) {
        return errorReply();
    }
}

ApiReply LocalApiEndpoints::listWhitelist()
{
    try {
        OrderedJson list = OrderedJson::array();
        for (const QString &entry : m_context.whitelist())
            list.push_back(entry.toStdString());
        return dataReply(std::move(list));
    } catch (...) {
        return errorReply();
    }
}

ApiReply LocalApiEndpoints::deleteFromWhitelist(const QString &body)
{
    try {
        const RequestBody request(body);
        const std::optional<QString> path = request.text("path");
        if (!path)
            return ApiReply::failure(QStringLiteral("Path missing"), 400);
        QStringList whitelist = m_context.whitelist();
        // Only the first exact match is removed. An absent path still answers success.
        if (const qsizetype at = whitelist.indexOf(*path); at >= 0) {
            whitelist.removeAt(at);
            m_context.updateWhitelist(whitelist);
        }
        return messageReply("Removed from whitelist");
    } catch (...) {
        return errorReply();
    }
}

ApiReply LocalApiEndpoints::clearWhitelist()
{
    try {
        m_context.updateWhitelist({});
        return messageReply("Whitelist cleared");
    } catch (...) {
        return errorReply();
    }
}

QCoro::Task<ApiReply> LocalApiEndpoints::createFolder(QString body)
{
    try {
        const RequestBody request(body);
        const std::optional<QString> destination = request.text("path");
        // Missing, null and empty "path" are all answered with 400.
        if (!destination || destination->isEmpty())
            co_return ApiReply::failure(QStringLiteral("'path' is required"), 400);

        CreateFolderJob::Input input;
        input.destination = *destination;
        // A "files" member that is not a list gives no sources, and the job still runs.
        input.sources = request.textList("files");
        input.watchFolders = m_context.watchFolders();
        // The refusal is checked before any worker starts and is answered with 403 and its reason.
        if (const auto refused = CreateFolderJob::refusal(input.destination, input.watchFolders))
            co_return ApiReply::failure(*refused, 403);
        input.whitelist = m_context.whitelist();
        input.tunnelUrl = m_context.mainTunnelUrl();

        auto copying = runOnWorker([input] { return CreateFolderJob::run(input); });
        CreateFolderJob::Result done = co_await std::move(copying);
        OrderedJson reply;
        reply["success"] = true;
        // Echoes the destination text as the request gave it, not the resolved path.
        reply["path"] = destination->toStdString();
        reply["copied"] = std::move(done.copied);
        // "errors" appears only when some source failed. A partial failure still reports success
        // true.
        if (!done.errors.isEmpty()) {
            OrderedJson errors = OrderedJson::array();
            for (const QString &error : std::as_const(done.errors))
                errors.push_back(error.toStdString());
            reply["errors"] = std::move(errors);
        }
        co_return ApiReply::json(reply);
    } catch (...) {
        co_return errorReply();
    }
}

} // namespace velmora
