/*
 * Builds the answer of the folder listing endpoint for one folder's direct children, plus the full
 * paths of the images among them. list() checks that the folder exists and walks it once. It skips
 * hidden, vanished and special entries. For each kept entry it assembles name, type, extension,
 * path, size, a time text from isoLocal() and, when PublicUrl allows, a tunnel URL. join() and
 * extensionOf() are the text helpers it builds on.
 */
#include "features/tunnel/data/local_api/folder_listing.h"

#include "core/media/velmora_image_formats.h"
#include "features/tunnel/data/local_api/fs_text.h"
#include "features/tunnel/data/local_api/public_url.h"

#include <QDateTime>

#include <chrono>
#include <filesystem>
#include <system_error>

namespace velmora {

namespace fs = std::filesystem;

namespace {

// Rounds toward negative infinity, where C++ division truncates toward zero. floorDiv(-1500, 1000)
// is -2, not -1, so the leftover computed in isoLocal stays within 0..999 even for times before
// the epoch.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t microsSinceEpoch(fs::file_time_type time)
{
    // to_sys moves the file clock onto the system clock, so the count is microseconds since the
    // Unix epoch.
    const auto sys = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::microseconds>(sys.time_since_epoch()).count();
}

} // namespace

QString FolderListing::isoLocal(std::int64_t micros)
{
    // Splits the value into whole milliseconds and a leftover: 1234567 gives ms 1234 and us 567,
    // and -1 gives ms -1 and us 999.
    const std::int64_t ms = floorDiv(micros, 1000);
    const int us = static_cast<int>(micros - ms * 1000);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The leftover is written as three zero-padded digits straight after the milliseconds, so 5
    // extra microseconds end the text in ".zzz005" with six fractional digits. A zero leftover
    // keeps three digits.
    if (us != 0)
        text += QStringLiteral("%1").arg(us, 3, 10, QLatin1Char('0'));
    return text;
}

QString FolderListing::extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "a.tar.gz" gives "gz", and "name." gives an empty string.
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QString FolderListing::join(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

FolderListing::Result FolderListing::list(const QString &folder, const QString &root, const QStringList &whitelist,
                                          const std::optional<QString> &tunnelUrl)
{
    Result result;
    std::error_code ec;
    // A missing path, a file or a stat error all leave folderExists false, which the endpoint
    // answers with 404.
    if (!fs::is_directory(toFsPath(folder), ec))
        return result;
    result.folderExists = true;

    // Directory order as the file system gives it; a folder that cannot be opened is an error.
    fs::directory_iterator it(toFsPath(folder), ec);
    if (ec)
        throw std::system_error(ec, "Cannot list directory '" + folder.toStdString() + "'");
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            throw std::system_error(ec, "Cannot list directory '" + folder.toStdString() + "'");
        const QString name = fromFsName(it->path());
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = join(folder, name);

        std::error_code statError;
        // Symlinks are followed, so a link to a folder is listed as a folder, and a broken link
        // fails here and is skipped.
        const fs::file_status status = fs::status(it->path(), statError); // follows links
        if (statError)
            continue;
        const bool isFolder = fs::is_directory(status);
        // Sockets, devices and other special files are left out.
        if (!isFolder && !fs::is_regular_file(status))
            continue;
        std::error_code sizeError, timeError;
        const std::uintmax_t size = isFolder ? 0 : fs::file_size(it->path(), sizeError);
        const fs::file_time_type modified = fs::last_write_time(it->path(), timeError);
        if (sizeError || timeError)
            continue; // vanished between listing and status

        const bool isImage = !isFolder && VelmoraImageFormats::isSupported(name);
        OrderedJson entry;
        entry["name"] = name.toStdString();
        entry["type"] = isFolder ? "folder" : (isImage ? "image" : "file");
        if (isFolder)
            entry["extension"] = nullptr;
        else
            entry["extension"] = extensionOf(name).toStdString();
        entry["path"] = path.toStdString();
        entry["size"] = static_cast<std::uint64_t>(size);
        // The "created_at" member carries the last write time.
        entry["created_at"] = isoLocal(microsSinceEpoch(modified)).toStdString();
        // "url" is present only when a tunnel address is set and ServingRules accepts the path.
        if (const auto url = PublicUrl::generate(tunnelUrl, whitelist, root, path, isFolder))
            entry["url"] = url->toStdString();
        result.entries.push_back(std::move(entry));
        if (isImage)
            result.images.append(path);
    }
    return result;
}

} // namespace velmora
