#pragma once
#include "core/media/thumbnail_progress.h"

#include <QByteArray>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class RenderSlots;

// Reduced JPEG copies (480, 960 and 1600 px wide) of shared photos in a disk cache: rendered on
// demand, warmed in the background for listed and shared folders, kept under a byte budget.
// One instance lives for the process. Call it only from the event loop thread; decoding,
// encoding and disk work run on worker threads.
class ImageVariantCache : public QObject
{
    Q_OBJECT

public:
    // Width -> JPEG bytes for every variant width; nullopt when the source cannot be decoded.
    // Runs on a worker thread and must be thread-safe.
    using RenderFunction = std::function<std::optional<QMap<int, QByteArray>>(const QString &path)>;

    static constexpr int kWidths[] = {480, 960, 1600};
    static constexpr int kLargestWidth = 1600;
    static constexpr qint64 kByteBudget = 3221225472LL; // 3 GiB
    static constexpr int kRendersBetweenPrunes = 100;
    static constexpr int kConcurrentRenders = 2;
    static constexpr int kPendingCap = 20000;
    static constexpr int kScanEntryCap = 100000;

    [[nodiscard]] static QString defaultCacheDir();       // <temp>/velmora_image_cache_v2
    [[nodiscard]] static QString defaultLegacyCacheDir(); // <temp>/velmora_image_cache

    explicit ImageVariantCache(QString cacheDir = defaultCacheDir(),
                               QString legacyCacheDir = defaultLegacyCacheDir(),
                               QObject *parent = nullptr);
    ~ImageVariantCache() override;

    // 480, 960 or 1600: the first that is at least the request, else 1600.
    [[nodiscard]] static int snapWidth(int requested);
    // 16 hex digits identifying one version of a source file (path, mtime, size).
    [[nodiscard]] static QString sourceKey(const QString &path, const QFileInfo &status);
    [[nodiscard]] static QString sourceKey(const QString &path, qint64 mtimeMs, qint64 size);

    [[nodiscard]] QString cacheDir() const { return m_cacheDir; }
    // <cacheDir>/<key>_w<width>.jpg
    [[nodiscard]] QString fileFor(const QString &key, int width) const;

    struct CachedVariant
    {
        QString file;
        qint64 size = 0;
    };
    // A variant of that source key already on disk, found with one status read on the caller's
    // thread (cheap enough for the serving hot path). An aged variant is touched in the background.
    [[nodiscard]] std::optional<CachedVariant> cachedVariant(const QString &key, int width);

    // The variant file for the snapped width, rendering it first when missing. nullopt when the
    // path is not a regular file or cannot be decoded. Throws AppException when the variant
    // could not be written (for example a full disk).
    QCoro::Task<std::optional<QString>> variant(QString path, int width);

    // Queues paths for background rendering (at most 20,000 pending); root is the shared folder
    // whose progress counts them.
    void prewarm(const QStringList &paths, const std::optional<QString> &root = std::nullopt);
    // Scans the folder, publishes its progress and queues the images without variants.
    void prepareFolder(const QString &folder);
    // Same, completing when the scan is done and its images are queued.
    QCoro::Task<void> prepareFolderAsync(QString folder);
    // Drops the folder's progress and its queued paths.
    void forgetFolder(const QString &folder);
    // nullopt when the folder has not been prepared; ready is clamped to 0..total.
    [[nodiscard]] std::optional<ThumbnailProgress> progressOf(const QString &folder) const;

    // Deletes the older cache folder, then the oldest variants until 80 % of the budget remain
    // when the cache exceeds it.
    QCoro::Task<void> prune();

    // Test hooks.
    void setByteBudget(qint64 bytes) { m_byteBudget = bytes; }
    [[nodiscard]] qint64 byteBudget() const { return m_byteBudget; }
    void setRenderFunction(RenderFunction render);
    [[nodiscard]] int rendersRunning() const;
    [[nodiscard]] int rendersWaiting() const;
    [[nodiscard]] int pendingCount() const { return static_cast<int>(m_pending.size()); }
    [[nodiscard]] bool isDraining() const { return m_draining; }

Q_SIGNALS:
    // A folder's ready or total count changed.
    void progressChanged(const QString &folder);

private:
    struct Pending
    {
        QString path;
        std::optional<QString> folder;
    };

    QCoro::Task<bool> render(QString path, QString key);
    QCoro::Task<bool> renderJob(QString path, QString key);
    QCoro::Task<void> drain();
    void touchLater(const QString &file);

    QString m_cacheDir;
    QString m_legacyCacheDir;
    qint64 m_byteBudget = kByteBudget;
    RenderFunction m_render;
    QThreadPool m_renderPool;
    QThreadPool m_ioPool;
    std::unique_ptr<RenderSlots> m_slots;
    QHash<QString, QFuture<bool>> m_inFlight; // source key -> its running render
    std::deque<Pending> m_pending;
    QSet<QString> m_pendingPaths;
    bool m_draining = false;
    QHash<QString, int> m_totals;
    QHash<QString, int> m_ready;
    QSet<QString> m_preparing;
    int m_rendersSincePrune = 0;
};

} // namespace velmora
