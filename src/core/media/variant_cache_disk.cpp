/*
 * Blocking file-system helpers behind the variant cache: naming variant files, checking whether a
 * source's variant exists, writing rendered variants atomically, scanning a shared folder for
 * supported images, refreshing modification times and pruning the cache directory to a byte
 * budget. File names come from the key that ImageVariantCache::sourceKey derives from a path and
 * its status, so scans and lookups find the same names that writeVariants produced. Modification
 * time doubles as last use: touch bumps it and prune deletes the oldest first.
 */
#include "core/media/variant_cache_disk.h"

#include "core/media/image_variant_cache.h"
#include "core/media/velmora_image_formats.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace velmora {

QString VariantCacheDisk::fileFor(const QString &cacheDir, const QString &key, int width)
{
    // Example: cacheDir "/c", key "abc" and width 960 give "/c/abc_w960.jpg".
    return cacheDir + QLatin1Char('/') + key + QStringLiteral("_w") + QString::number(width)
        + QStringLiteral(".jpg");
}

VariantCacheDisk::Lookup VariantCacheDisk::lookup(const QString &path, const QString &cacheDir, int width)
{
    Lookup result;
    const QFileInfo status(path);
    // A missing path, a directory or any other non-regular entry returns all fields false with an
    // empty key.
    if (!status.isFile())
        return result;
    result.regularFile = true;
    result.key = ImageVariantCache::sourceKey(path, status);
    result.variantExists = QFileInfo::exists(fileFor(cacheDir, result.key, width));
    return result;
}

void VariantCacheDisk::touch(const QString &file)
{
    const QFileInfo status(file);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A file modified 25 h ago gets the current time; one modified 2 h ago is left alone, so a
    // file read often costs at most one write a day.
    if (!status.exists() || status.lastModified().msecsTo(now) <= kTouchAfterMs)
        return;
    QFile f(file);
    // If the open fails, the time stays as it is and no error is reported.
    if (f.open(QIODevice::ReadOnly))
        f.setFileTime(now, QFileDevice::FileModificationTime);
}

QString VariantCacheDisk::writeVariants(const QString &cacheDir, const QString &key,
                                        const QMap<int, QByteArray> &variants)
{
    if (!QDir().mkpath(cacheDir))
        return QStringLiteral("cannot create %1").arg(cacheDir);
    for (auto it = variants.cbegin(); it != variants.cend(); ++it) {
        const QString target = fileFor(cacheDir, key, it.key());
        const QString part = target + QStringLiteral(".part");
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("%1: %2").arg(part, out.errorString());
        // A short write, a failed flush or a failed fsync leaves the .part file behind and stops
        // before the remaining widths; widths already renamed stay in place.
        if (out.write(it.value()) != it.value().size() || !out.flush() || ::fsync(out.handle()) != 0)
            return QStringLiteral("%1: %2").arg(part, out.errorString());
        out.close();
        // rename(2) replaces an existing target atomically, so readers never see a partial file.
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
            return QStringLiteral("%1: cannot rename to %2").arg(part, target);
    }
    return {};
}

QList<VariantCacheDisk::ScannedImage> VariantCacheDisk::scanFolder(const QString &folder,
                                                                   const QString &cacheDir, int entryCap)
{
    QList<ScannedImage> found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    int listed = 0;
    // entryCap counts every listed entry, including directories and skipped files, so a folder
    // holding 10 subfolders with a cap of 10 can yield no images.
    while (listed < entryCap && it.hasNext()) {
        const QString path = it.next();
        ++listed;
        const QFileInfo entry = it.fileInfo();
        // Only the entry's own name is checked for a leading dot, so files inside a dot-named
        // directory are still found.
        if (entry.isSymLink() || entry.fileName().startsWith(QLatin1Char('.'))
            || !VelmoraImageFormats::isSupported(path))
            continue;
        const QFileInfo status(path); // fresh read: the listing may be stale
        if (!status.isFile() || status.isSymLink())
            continue;
        const QString key = ImageVariantCache::sourceKey(path, status);
        // QMap iterates widths in ascending order, so writeVariants renames the largest width
        // last; when it exists, the smaller widths of the same write have already finished.
        found.append({path, QFileInfo::exists(fileFor(cacheDir, key, ImageVariantCache::kLargestWidth))});
    }
    return found;
}

void VariantCacheDisk::prune(const QString &cacheDir, const QString &legacyDir, qint64 budget)
{
    // The legacy directory is removed on every call, before the budget is checked.
    if (!legacyDir.isEmpty())
        QDir(legacyDir).removeRecursively();
    const QDir dir(cacheDir);
    if (!dir.exists())
        return;
    // Only the top level of cacheDir is counted; subdirectories and links are ignored.
    QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    qint64 total = 0;
    for (const QFileInfo &f : files)
        total += f.size();
    if (total <= budget)
        return;
    // Example: a budget of 100 000 000 with 120 000 000 bytes present gives a target of 80 000
    // 000, and the oldest files are deleted until the total is at or below it.
    const auto target = static_cast<qint64>(std::llround(static_cast<double>(budget) * 0.8));
    // Oldest modification first; touch keeps recently used variants late in this order.
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    for (const QFileInfo &f : files) {
        if (total <= target)
            break;
        // A file that cannot be deleted keeps counting.
        if (QFile::remove(f.absoluteFilePath()))
            total -= f.size();
    }
}

} // namespace velmora
