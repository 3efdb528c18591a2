/*
 * Copies files chosen by the request into a destination directory inside the shared folders.
 * refusal gives an early denial message for a destination that lies outside every watch folder or
 * contains traversal. run then resolves the destination under its root and creates it. It copies
 * each source on its own, collects per-file errors instead of stopping, and attaches a public URL
 * to each copy when one can be generated.
 */
#include "features/tunnel/data/local_api/create_folder_job.h"

#include "core/error/exceptions.h"
#include "core/utils/agent_path.h"
#include "features/tunnel/data/local_api/folder_listing.h"
#include "features/tunnel/data/local_api/fs_text.h"
#include "features/tunnel/data/local_api/public_url.h"

#include <filesystem>
#include <system_error>

namespace velmora {

namespace fs = std::filesystem;

std::optional<QString> CreateFolderJob::refusal(const QString &destination, const QStringList &watchFolders)
{
    // The destination comes from the request: writing is confined to the shared folders.
    if (AgentPath::hasTraversal(destination) || !AgentPath::findRoot(destination, watchFolders))
        return QStringLiteral("Access denied: Destination not in Watch Folders");
    return std::nullopt;
}

CreateFolderJob::Result CreateFolderJob::run(const Input &input)
{
    const std::optional<QString> destinationRoot = AgentPath::findRoot(input.destination, input.watchFolders);
    if (!destinationRoot)
        throw AppException(QStringLiteral("Access denied: Destination not in Watch Folders"));
    const QString destination = AgentPath::resolveUnder(input.destination, *destinationRoot);

    std::error_code ec;
    fs::create_directories(toFsPath(destination), ec);
    // A path that exists but is not a directory is turned into a not_a_directory error, so the
    // copies below never target a plain file.
    if (!ec && !fs::is_directory(toFsPath(destination), ec) && !ec)
        ec = std::make_error_code(std::errc::not_a_directory);
    if (ec)
        throw AppException(QStringLiteral("Cannot create directory '%1': %2")
                               .arg(destination, QString::fromStdString(ec.message())));

    Result result;
    for (const QString &source : input.sources) {
        const std::optional<QString> root = AgentPath::findRoot(source, input.watchFolders);
        if (!root) {
            // Each refused or failed source adds one "source: reason" line, and the loop goes on
            // with the next source.
            result.errors.append(source + QStringLiteral(": Access denied (not in watch folders)"));
            continue;
        }
        const QString file = AgentPath::resolveUnder(source, *root);
        std::error_code statError;
        if (!fs::is_regular_file(toFsPath(file), statError)) {
            result.errors.append(source + QStringLiteral(": File not found"));
            continue;
        }
        const QString name = AgentPath::basename(file);
        const QString target = FolderListing::join(destination, name);
        std::error_code copyError;
        // An existing file of the same name in the destination is overwritten.
        fs::copy_file(toFsPath(file), toFsPath(target), fs::copy_options::overwrite_existing, copyError);
        if (copyError) {
            // The exception is built only for its formatted text; it is not thrown.
            const AppException failure(QStringLiteral("Cannot copy file to '%1': %2")
                                           .arg(target, QString::fromStdString(copyError.message())));
            result.errors.append(source + QStringLiteral(": ") + failure.text());
            continue;
        }
        OrderedJson entry;
        entry["source"] = source.toStdString();
        entry["destination"] = target.toStdString();
        entry["name"] = name.toStdString();
        // The URL is built from the destination's root, so it points at the copy; when none can be
        // generated, the entry has no url key.
        if (const auto url = PublicUrl::generate(input.tunnelUrl, input.whitelist, *destinationRoot, target, false))
            entry["url"] = url->toStdString();
        result.copied.push_back(std::move(entry));
    }
    return result;
}

} // namespace velmora
