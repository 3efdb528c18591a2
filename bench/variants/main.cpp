// Times rendering the three variants of a 24-megapixel JPEG against `vipsthumbnail -s 1600`.
// Usage: bench_variants [photo.jpg] [runs]
#include "core/media/image_variant_cache.h"
#include "core/media/variant_renderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <vips/vips8>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

// A photo-like 6000x4000 frame: smooth gradients, mild grain and some text, so the JPEG
// compresses roughly like a camera file.
void makeSample(const QString &path)
{
    const int width = 6000;
    const int height = 4000;
    // xyz gives a two-band image of pixel coordinates, scaled here to 0..200 in each direction.
    const vips::VImage xy = vips::VImage::xyz(width, height);
    const vips::VImage x = xy[0] * (200.0 / width);
    const vips::VImage y = xy[1] * (200.0 / height);
    // The bands are the x ramp, the y ramp and their mean plus 20: the bottom right corner is
    // about (200, 200, 220).
    vips::VImage image = x.bandjoin({y, (x + y) / 2 + 20});
    image = image + vips::VImage::gaussnoise(width, height, vips::VImage::option()->set("sigma", 6.0));
    try {
        const vips::VImage text = vips::VImage::text("Velmora 24 MP sample",
                                                     vips::VImage::option()->set("dpi", 1200));
        // The one-band text is repeated into three bands to match the image and placed 400 pixels
        // from the top left.
        image = image.insert((text * 1.0).bandjoin({text, text}), 400, 400);
    } catch (const vips::VError &) {
        // No text rendering in this libvips build; gradients and grain are enough.
    }
    // Converted to 8-bit for JPEG and saved at quality 92.
    image.cast(VIPS_FORMAT_UCHAR).jpegsave(QFile::encodeName(path).constData(),
                                            vips::VImage::option()->set("Q", 92));
}

struct Stats
{
    double median = 0;
    double mean = 0;
    double best = 0;
};

// Needs at least one run: front() on an empty vector is undefined, which is why main raises runs
// to 1 or more.
Stats timeRuns(int runs, const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    Stats s;
    s.best = ms.front();
    // After sorting, 7 runs give index 3, the true middle; with an even count it is the upper
    // middle.
    s.median = ms[ms.size() / 2];
    for (const double v : ms)
        s.mean += v / static_cast<double>(ms.size());
    return s;
}

void print(const char *label, const Stats &s)
{
    std::printf("%-44s median %8.1f ms   mean %8.1f ms   best %8.1f ms\n", label, s.median, s.mean, s.best);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    VariantRenderer::ensureInitialised();
    QTemporaryDir work;
    // Defaults to 7 runs; a non-numeric or zero count becomes 1.
    const int runs = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 7;
    QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // An empty first argument also falls back to the generated sample.
    if (source.isEmpty()) {
        source = work.filePath("sample_24mp.jpg");
        makeSample(source);
    }
    // Opened only to print the width and height before timing.
    const vips::VImage header = vips::VImage::new_from_file(QFile::encodeName(source).constData());
    std::printf("source %s: %dx%d, %.1f MB, %d runs each, %d cores\n", qPrintable(source), header.width(),
                header.height(), static_cast<double>(QFileInfo(source).size()) / 1e6, runs,
                QThread::idealThreadCount());

    // Warm the page cache and libvips before timing anything.
    (void)VariantRenderer::renderVariants(source);

    // renderVariants must give exactly three outputs; anything else aborts the benchmark.
    const Stats render = timeRuns(runs, [&] {
        const auto variants = VariantRenderer::renderVariants(source);
        if (!variants || variants->size() != 3)
            qFatal("render failed");
    });

    int fresh = 0;
    const Stats cached = timeRuns(runs, [&] {
        // The counter gives each run its own cache folder, so every call renders and writes
        // instead of finding an earlier run's file.
        ImageVariantCache cache(work.filePath(QStringLiteral("cache%1").arg(fresh++)), work.filePath("old"));
        if (!QCoro::waitFor(cache.variant(source, 1600)))
            qFatal("variant failed");
    });

    const QString out = work.filePath("x.jpg");
    // Each run starts a new process writing the same output file, so start-up cost is included.
    const Stats tool = timeRuns(runs, [&] {
        QProcess process;
        process.start(QStringLiteral("vipsthumbnail"), {QStringLiteral("-s"), QStringLiteral("1600"), source,
                                                        QStringLiteral("-o"), out});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            qFatal("vipsthumbnail failed: %s", process.readAllStandardError().constData());
    });

    print("renderVariants (decode + 1600/960/480 JPEGs)", render);
    print("cache variant() incl. write, fsync, rename", cached);
    print("vipsthumbnail -s 1600 (separate process)", tool);
    // Ratios compare medians; below 1 means the in-process render was faster.
    std::printf("ratio renderVariants / vipsthumbnail: %.2fx (target <= 1.0x)\n", render.median / tool.median);
    std::printf("ratio cache variant() / vipsthumbnail: %.2fx\n", cached.median / tool.median);
    return 0;
}
