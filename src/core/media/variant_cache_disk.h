#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace velmora {

// The variant cache's file system work. Every function is blocking and shares no state, so the
// cache runs them on worker threads.
class VariantCacheDisk
{
public:
    struct Lookup
    {
        bool regularFile = false;
        QString key;
        bool variantExists = false;
    };

    struct ScannedImage
    {
        QString path;
        bool ready = false; // its 1600 variant is on disk
    };

    static constexpr qint64 kTouchAfterMs = 24LL * 60 * 60 * 1000;

    [[nodiscard]] static QString fileFor(const QString &cacheDir, const QString &key, int width);

    // Source status, key and whether the variant for `width` exists.
    [[nodiscard]] static Lookup lookup(const QString &path, const QString &cacheDir, int width);

    // Sets the modification time to now when it is more than 24 h old; errors are ignored.
    static void touch(const QString &file);

    // Writes each variant under its ".part" name, flushed to disk, then renames it into place.
    // Returns an error text, empty on success.
    [[nodiscard]] static QString writeVariants(const QString &cacheDir, const QString &key,
                                               const QMap<int, QByteArray> &variants);

    // Supported, non-hidden regular files under `folder` (links not followed, at most `entryCap`
    // listed entries), each with whether its 1600 variant exists.
    [[nodiscard]] static QList<ScannedImage> scanFolder(const QString &folder, const QString &cacheDir,
                                                        int entryCap);

    // Deletes `legacyDir`, then the oldest files of `cacheDir` until at most 80 % of `budget`
    // remain, when the folder holds more than `budget` bytes.
    static void prune(const QString &cacheDir, const QString &legacyDir, qint64 budget);
};

} // namespace velmora
