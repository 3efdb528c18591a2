/*
 * Maintains a disk cache of reduced JPEG copies of source images. variant() looks a source up on
 * the I/O pool. A missing variant is rendered through render(), which lets all callers for one
 * source key share a single running render, and renderJob(), which waits for a RenderSlots slot
 * and then runs the render function and writes every width on the render pool. prewarm, drain and
 * prepareFolderAsync feed a deduplicated queue that a single drain loop works through while
 * counting per-folder progress. Each coroutine checks a QPointer after every suspension, because
 * the cache may be destroyed while it waits.
 */
#include "core/media/image_variant_cache.h"

#include "core/error/exceptions.h"
#include "core/media/render_slots.h"
#include "core/media/variant_cache_disk.h"
#include "core/media/variant_renderer.h"
#include "core/platform/file_status.h"

#include <QDir>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace velmora {

namespace {

// This value is part of every source key, so raising it gives every source a new key and leaves
// earlier variants unreachable.
constexpr int kFormatVersion = 2;

// Built on the render thread. rendered is false when the source could not be decoded; writeError
// is empty on success and otherwise holds the failure text.
struct JobOutcome
{
    bool rendered = false;
    QString writeError;
};

// Drive-letter paths (C:/..., /C:/...) compare without letter case.
QString keyPath(const QString &path)
{
    static const QRegularExpression drive(QStringLiteral("^/?[A-Za-z]:/"));
    QString p = path;
    // Backslashes become slashes before the drive check. So "C:\Photos\A.jpg" and
    // "c:/photos/a.jpg" give the same key, while other paths keep their case.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (drive.match(p).hasMatch())
        p = p.toLower();
    return p;
}

// FNV-1a with the standard 64-bit offset basis and prime: each byte is xored into the hash, which
// is then multiplied by the prime, wrapping modulo 2^64.
quint64 fnv1a64(const QByteArray &bytes)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<quint8>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

} // namespace

QString ImageVariantCache::defaultCacheDir()
{
    return QDir::tempPath() + QStringLiteral("/velmora_image_cache_v2");
}

QString ImageVariantCache::defaultLegacyCacheDir()
{
    return QDir::tempPath() + QStringLiteral("/velmora_image_cache");
}

ImageVariantCache::ImageVariantCache(QString cacheDir, QString legacyCacheDir, QObject *parent)
    : QObject(parent)
    , m_cacheDir(std::move(cacheDir))
    , m_legacyCacheDir(std::move(legacyCacheDir))
    , m_render(&VariantRenderer::renderVariants)
    , m_slots(std::make_unique<RenderSlots>(kConcurrentRenders))
{
    VariantRenderer::ensureInitialised();
    // The render pool has as many threads as there are slots, so a slot holder does not wait for a
    // thread.
    m_renderPool.setMaxThreadCount(kConcurrentRenders);
    // Lookups, touches, scans and prunes stay quick to start even while both renders run.
    m_ioPool.setMaxThreadCount(4);
}

ImageVariantCache::~ImageVariantCache()
{
    // Waiting for both pools lets queued worker lambdas finish before members are destroyed. The
    // lambdas capture copies of paths, folders and the render function, not this.
    m_renderPool.waitForDone();
    m_ioPool.waitForDone();
}

int ImageVariantCache::snapWidth(int requested)
{
    // Examples: 500 gives 960, 480 gives 480, and 2000 gives 1600. Zero or negative requests give
    // 480.
    for (const int width : kWidths) {
        if (width >= requested)
            return width;
    }
    return kLargestWidth;
}

QString ImageVariantCache::sourceKey(const QString &path, const QFileInfo &status)
{
    return sourceKey(path, status.lastModified().toMSecsSinceEpoch(), status.size());
}

QString ImageVariantCache::sourceKey(const QString &path, qint64 mtimeMs, qint64 size)
{
    // For example, "C:\A.jpg" with mtime 1000 and size 2048 hashes the text
    // "c:/a.jpg|1000|2048|v2". Any change in time or size gives a new key, so an edited source no
    // longer finds its old variants.
    const QString text = keyPath(path) + QLatin1Char('|') + QString::number(mtimeMs) + QLatin1Char('|')
        + QString::number(size) + QStringLiteral("|v") + QString::number(kFormatVersion);
    // Zero-padded to 16 hex digits so that every key has the same length.
    return QStringLiteral("%1").arg(fnv1a64(text.toUtf8()), 16, 16, QLatin1Char('0'));
}

QString ImageVariantCache::fileFor(const QString &key, int width) const
{
    return VariantCacheDisk::fileFor(m_cacheDir, key, width);
}

void ImageVariantCache::setRenderFunction(RenderFunction render)
{
    m_render = std::move(render);
}

int ImageVariantCache::rendersRunning() const
{
    return m_slots->running();
}

int ImageVariantCache::rendersWaiting() const
{
    return m_slots->waiting();
}

QCoro::Task<std::optional<QString>> ImageVariantCache::variant(QString path, int width)
{
    // The QPointer becomes null if the cache is destroyed while this coroutine is suspended; each
    // resume checks it before touching members.
    const QPointer<ImageVariantCache> alive(this);
    const int snapped = snapWidth(width);
    // Copied so that the worker lambda does not read members.
    const QString dir = m_cacheDir;
    // GCC 12 destroys temporaries inside a co_await expression twice, so every awaited value is
    // a named local.
    QFuture<VariantCacheDisk::Lookup> lookup = QtConcurrent::run(
        &m_ioPool, [path, dir, snapped] { return VariantCacheDisk::lookup(path, dir, snapped); });
    const VariantCacheDisk::Lookup found = co_await lookup;
    // A source that is missing or not a regular file gives nullopt without rendering.
    if (!alive || !found.regularFile)
        co_return std::nullopt;
    const QString file = fileFor(found.key, snapped);
    // On a hit, the file is only touched in the background and returned at once.
    if (found.variantExists) {
        touchLater(file);
        co_return file;
    }
    // The render writes every width, possibly through a render that another caller started. The
    // requested file is therefore checked on disk afterwards instead of trusting the result, and
    // an undecodable source leaves no file, which gives nullopt.
    QCoro::Task<bool> rendering = render(path, found.key);
    co_await rendering;
    if (!alive)
        co_return std::nullopt;
    QFuture<bool> check = QtConcurrent::run(&m_ioPool, [file] { return QFileInfo::exists(file); });
    const bool written = co_await check;
    if (!written)
        co_return std::nullopt;
    co_return file;
}

std::optional<ImageVariantCache::CachedVariant> ImageVariantCache::cachedVariant(const QString &key, int width)
{
    // Runs on the caller's thread, unlike variant(). Only a variant older than kTouchAfterMs is
    // touched, so repeated hits do not queue a touch each time.
    const QString file = fileFor(key, snapWidth(width));
    const FileStatus status(file);
    if (!status.regular)
        return std::nullopt;
    if (QDateTime::currentMSecsSinceEpoch() - status.mtimeMs > VariantCacheDisk::kTouchAfterMs)
        touchLater(file);
    return CachedVariant{file, status.size};
}

// The returned future is dropped, so errors from the touch are not reported.
void ImageVariantCache::touchLater(const QString &file)
{
    (void)QtConcurrent::run(&m_ioPool, [file] { VariantCacheDisk::touch(file); });
}

QCoro::Task<bool> ImageVariantCache::render(QString path, QString key)
{
    // Later callers for the same key await the first caller's future instead of rendering again,
    // and receive its result or its exception.
    if (const auto running = m_inFlight.constFind(key); running != m_inFlight.cend()) {
        const QFuture<bool> shared = *running;
        co_return co_await shared;
    }

    const QPointer<ImageVariantCache> alive(this);
    auto promise = std::make_shared<QPromise<bool>>();
    // The promise is started before its future is stored, so callers who join wait for finish()
    // instead of completing at once.
    promise->start();
    m_inFlight.insert(key, promise->future());
    bool rendered = false;
    std::exception_ptr failure;
    // Exceptions are captured here instead of propagating, so that the in-flight entry is removed
    // and the joined callers are resolved before this caller rethrows.
    try {
        QCoro::Task<bool> job = renderJob(path, key);
        rendered = co_await job;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return false;
    // Removed before the promise finishes, so any later request for this key starts a fresh render
    // instead of joining one that has finished.
    m_inFlight.remove(key);
    if (failure) {
        // Joined callers rethrow the same exception as this caller.
        promise->setException(failure);
        promise->finish();
        std::rethrow_exception(failure);
    }
    promise->addResult(rendered);
    promise->finish();
    co_return rendered;
}

QCoro::Task<bool> ImageVariantCache::renderJob(QString path, QString key)
{
    const QPointer<ImageVariantCache> alive(this);
    // At most kConcurrentRenders jobs get past this point; the others wait in arrival order.
    QCoro::Task<void> slot = m_slots->acquire();
    co_await slot;
    if (!alive)
        co_return false;
    JobOutcome outcome;
    try {
        QFuture<JobOutcome> job = QtConcurrent::run(&m_renderPool, [render = m_render, path, key, dir = m_cacheDir] {
            JobOutcome result;
            try {
                const auto variants = render(path);
                // A nullopt from the render function means the source could not be decoded:
                // rendered stays false and no error is set.
                if (!variants)
                    return result;
                result.rendered = true;
                // writeVariants reports success with empty text. Any non-empty text becomes an
                // AppException back on the event loop thread.
                result.writeError = VariantCacheDisk::writeVariants(dir, key, *variants);
            } catch (const std::exception &e) {
                result.writeError = QString::fromLocal8Bit(e.what());
            } catch (...) {
                result.writeError = QStringLiteral("unknown error");
            }
            return result;
        });
        outcome = co_await job;
    } catch (...) {
        // Releasing the slot before rethrowing keeps a failed await from holding it.
        if (alive)
            m_slots->release();
        throw;
    }
    if (!alive)
        co_return false;
    // Released before the outcome is judged, so a write error still frees the slot for the next
    // waiter.
    m_slots->release();

    if (!outcome.rendered)
        co_return false;
    if (!outcome.writeError.isEmpty())
        throw AppException(QStringLiteral("Cannot write image variant: ") + outcome.writeError);

    // Only successful renders count. Every 100th one starts a prune whose task is not awaited.
    if (++m_rendersSincePrune >= kRendersBetweenPrunes) {
        m_rendersSincePrune = 0;
        prune(); // in the background; prune ignores its own errors
    }
    co_return true;
}

void ImageVariantCache::prewarm(const QStringList &paths, const std::optional<QString> &root)
{
    for (const QString &path : paths) {
        // Adding stops once 20,000 items wait. Paths that are already queued are skipped, so
        // queuing a folder twice does not double its work.
        if (m_pending.size() >= static_cast<size_t>(kPendingCap))
            break;
        if (m_pendingPaths.contains(path))
            continue;
        m_pendingPaths.insert(path);
        m_pending.push_back({path, root});
    }
    // Only one drain runs at a time; a running drain picks up the items appended here.
    if (!m_draining && !m_pending.empty())
        drain();
}

QCoro::Task<void> ImageVariantCache::drain()
{
    if (m_draining)
        co_return;
    m_draining = true;
    const QPointer<ImageVariantCache> alive(this);
    const QString dir = m_cacheDir;
    while (!m_pending.empty()) {
        // The path leaves m_pendingPaths as soon as it is taken, so it can be queued again while
        // it renders.
        const Pending item = m_pending.front();
        m_pending.pop_front();
        m_pendingPaths.remove(item.path);
        try {
            const QString path = item.path;
            QFuture<VariantCacheDisk::Lookup> lookup = QtConcurrent::run(&m_ioPool, [path, dir] {
                // The largest width serves as the check for whether a source is warm, since a
                // render writes every width anyway.
                return VariantCacheDisk::lookup(path, dir, kLargestWidth);
            });
            const VariantCacheDisk::Lookup found = co_await lookup;
            // A source that is already rendered or is not a regular file needs no work, but it is
            // still counted toward progress below.
            if (alive && found.regularFile && !found.variantExists) {
                QCoro::Task<bool> rendering = render(item.path, found.key);
                co_await rendering;
            }
        } catch (...) {
            // One bad file must not stop the warm-up.
        }
        if (!alive)
            co_return;
        // Attempted counts as ready, so a folder with undecodable files still completes.
        if (item.folder && m_totals.contains(*item.folder)) {
            // Only folders that are still tracked count, so items of a folder forgotten meanwhile
            // add no progress.
            ++m_ready[*item.folder];
            Q_EMIT progressChanged(*item.folder);
        }
    }
    // Cleared only once the queue is empty, so prewarm starts no second loop while this one runs.
    m_draining = false;
}

void ImageVariantCache::prepareFolder(const QString &folder)
{
    prepareFolderAsync(folder);
}

QCoro::Task<void> ImageVariantCache::prepareFolderAsync(QString folder)
{
    // A folder that is already being scanned is not scanned again; the second call returns at
    // once.
    if (m_preparing.contains(folder))
        co_return;
    m_preparing.insert(folder);
    const QPointer<ImageVariantCache> alive(this);
    try {
        const QString dir = m_cacheDir;
        QFuture<QList<VariantCacheDisk::ScannedImage>> scan = QtConcurrent::run(
            &m_ioPool, [folder, dir] { return VariantCacheDisk::scanFolder(folder, dir, kScanEntryCap); });
        const QList<VariantCacheDisk::ScannedImage> images = co_await scan;
        if (!alive)
            co_return;
        QStringList missing;
        for (const auto &image : images) {
            if (!image.ready)
                missing.append(image.path);
        }
        // For example, 10 images of which 7 are ready give total 10 and ready 7. The 3 missing
        // images go to prewarm with this folder as root, and ready rises by one as drain handles
        // each of them.
        m_totals.insert(folder, static_cast<int>(images.size()));
        m_ready.insert(folder, static_cast<int>(images.size() - missing.size()));
        Q_EMIT progressChanged(folder);
        prewarm(missing, folder);
    } catch (...) {
        // A folder that cannot be prepared simply shows no progress.
    }
    // Removed after success and after failure alike, so the folder can be prepared again later.
    m_preparing.remove(folder);
}

void ImageVariantCache::forgetFolder(const QString &folder)
{
    m_totals.remove(folder);
    m_ready.remove(folder);
    // Queued items of other folders stay. Items that drain has already taken still run but no
    // longer count.
    std::erase_if(m_pending, [this, &folder](const Pending &item) {
        if (item.folder != folder)
            return false;
        m_pendingPaths.remove(item.path);
        return true;
    });
}

std::optional<ThumbnailProgress> ImageVariantCache::progressOf(const QString &folder) const
{
    const auto total = m_totals.constFind(folder);
    if (total == m_totals.cend())
        return std::nullopt;
    // Clamped so that a count which has drifted past the total never shows more ready images than
    // exist.
    const int ready = std::clamp(m_ready.value(folder), 0, *total);
    return ThumbnailProgress{ready, *total};
}

QCoro::Task<void> ImageVariantCache::prune()
{
    // Copied before the first suspension, so that the worker lambda does not read members.
    const QString dir = m_cacheDir;
    const QString legacy = m_legacyCacheDir;
    const qint64 budget = m_byteBudget;
    try {
        QFuture<void> pruning =
            QtConcurrent::run(&m_ioPool, [dir, legacy, budget] { VariantCacheDisk::prune(dir, legacy, budget); });
        co_await pruning;
    } catch (...) {
        // Pruning is best effort.
    }
}

} // namespace velmora
