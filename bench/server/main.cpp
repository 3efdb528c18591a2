// bench_server_driver <work dir> [seconds]
// Starts the local server on 127.0.0.1 with one shared folder holding a JPEG whose 960 variant is
// already cached, prints what run.sh needs as KEY=value lines, and serves until the time is up
// (default 300 s) or stdin closes. The per-path rate limit is lifted: the benchmark measures the
// serving path, not the limiter.
#include "core/media/image_variant_cache.h"
#include "core/media/variant_renderer.h"
#include "core/platform/memory_preferences_store.h"
#include "features/tunnel/data/datasources/cloudflared_datasource.h"
#include "features/tunnel/data/datasources/local_api_datasource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <vips/vips8>

#include <cstdio>
#include <unistd.h>

using namespace velmora;

namespace {

QCoro::Task<void> prepare(ImageVariantCache &cache, QString path, std::optional<QString> *out)
{
    *out = co_await cache.variant(path, 960);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_server_driver <work dir> [seconds]\n");
        return 2;
    }
    const QString work = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 300;
    const QString share = work + QStringLiteral("/share");
    QDir().mkpath(share);
    const QString photo = share + QStringLiteral("/photo.jpg");
    if (!QFileInfo::exists(photo)) {
        VariantRenderer::ensureInitialised();
        vips::VImage::gaussnoise(3000, 2000).cast(VIPS_FORMAT_UCHAR).write_to_file(photo.toUtf8().constData());
    }

    MemoryPreferencesStore prefs;
    prefs.setStringList(QStringLiteral("watch_folders"), {share});
    prefs.setStringList(QStringLiteral("whitelist"), {share});
    CloudflaredDatasourceImpl tunnel;
    ImageVariantCache cache(work + QStringLiteral("/cache"), work + QStringLiteral("/old_cache"));
    LocalApiSettings settings;
    settings.rateLimitPerSecond = 1 << 30;
    LocalApiDatasourceImpl server(prefs, tunnel, cache, settings);

    std::optional<QString> variant;
    QCoro::waitFor(prepare(cache, photo, &variant));
    if (!variant) {
        std::fprintf(stderr, "could not render the variant\n");
        return 1;
    }
    int port = 0;
    QCoro::waitFor([&]() -> QCoro::Task<void> { port = co_await server.startServer(); }());

    const QByteArray path = QUrl::toPercentEncoding(photo, "/");
    std::printf("PORT=%d\nFULL_PATH=%s\nVARIANT_PATH=%s?w=960\nFULL_FILE=%s\nVARIANT_FILE=%s\n", port, path.constData(),
                path.constData(), photo.toUtf8().constData(), variant->toUtf8().constData());
    std::fflush(stdout);

    QTimer::singleShot(std::chrono::seconds(seconds), &app, &QCoreApplication::quit);
    QSocketNotifier stdinClosed(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinClosed, &QSocketNotifier::activated, &app, [&] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            app.quit();
    });
    return app.exec();
}
