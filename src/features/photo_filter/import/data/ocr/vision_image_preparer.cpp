#include "features/photo_filter/import/data/ocr/vision_image_preparer.h"

#include "core/error/exceptions.h"
#include "features/photo_filter/import/data/readers/import_texts.h"

#include <QFile>

#include <vips/vips8>

#include <cmath>
#include <mutex>

namespace velmora {

namespace {

void ensureVipsStarted()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("velmora"))
            throw AppException(QStringLiteral("The image library could not start"));
    });
}

int scaledLength(int length, double scale)
{
    return std::max(1, int(std::lround(length * scale)));
}

vips::VImage toEightBitRgbOrGrey(vips::VImage image)
{
    if (image.has_alpha()) {
        // Text on a transparent background must stay readable, so flatten onto white.
        image = image.flatten(vips::VImage::option()->set("background", std::vector<double>{255.0}));
    }
    const VipsInterpretation interpretation = image.interpretation();
    if (interpretation != VIPS_INTERPRETATION_sRGB && interpretation != VIPS_INTERPRETATION_B_W)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    return image;
}

} // namespace

VisionImagePreparer::Geometry VisionImagePreparer::geometryFor(QSize source)
{
    const int w = source.width();
    const int h = source.height();
    if (w <= kMaxWidth && h <= kMaxHeight)
        return {source, source};
    if (h <= kMaxHeight) {
        const QSize scaled(kMaxWidth, scaledLength(h, double(kMaxWidth) / w));
        return {scaled, scaled};
    }
    if (w <= kMaxWidth) {
        const QSize scaled(scaledLength(w, double(kMaxHeight) / h), kMaxHeight);
        return {scaled, scaled};
    }
    // Both too large: fit inside the frame; the rest of the frame stays black.
    const double scale = std::min(double(kMaxWidth) / w, double(kMaxHeight) / h);
    const QSize scaled(std::min(kMaxWidth, scaledLength(w, scale)), std::min(kMaxHeight, scaledLength(h, scale)));
    return {scaled, QSize(kMaxWidth, kMaxHeight)};
}

QByteArray VisionImagePreparer::prepareFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return prepare(bytes);
}

QByteArray VisionImagePreparer::prepare(const QByteArray &imageBytes)
{
    ensureVipsStarted();
    vips::VImage image;
    try {
        // Through a fresh source object rather than new_from_buffer: the operation cache keys
        // buffers by address, and a later image could land at the same one.
        const vips::VSource source =
            vips::VSource::new_from_memory(imageBytes.constData(), size_t(imageBytes.size()));
        image = vips::VImage::new_from_source(source, "");
        // Phone photos of a list carry their rotation in EXIF; upright text reads better.
        image = image.autorot();
        image = toEightBitRgbOrGrey(image);
    } catch (const vips::VError &) {
        vips_error_clear();
        throw AppException(ImportTexts::cannotDecodeImage());
    }

    try {
        const Geometry g = geometryFor(QSize(image.width(), image.height()));
        if (g.scaled != QSize(image.width(), image.height())) {
            image = image.resize(double(g.scaled.width()) / image.width(),
                                 vips::VImage::option()
                                     ->set("vscale", double(g.scaled.height()) / image.height())
                                     ->set("kernel", VIPS_KERNEL_NEAREST));
        }
        // Pins the exact size (resize may round a pixel off) and adds the centred black bands.
        if (image.width() != g.canvas.width() || image.height() != g.canvas.height()) {
            image = image.gravity(VIPS_COMPASS_DIRECTION_CENTRE, g.canvas.width(), g.canvas.height(),
                                  vips::VImage::option()->set("extend", VIPS_EXTEND_BLACK));
        }
        void *buffer = nullptr;
        size_t length = 0;
        image.write_to_buffer(".jpg", &buffer, &length,
                              vips::VImage::option()->set("Q", kJpegQuality)->set("strip", true));
        QByteArray jpeg(static_cast<const char *>(buffer), qsizetype(length));
        g_free(buffer);
        return jpeg;
    } catch (const vips::VError &) {
        // Decoding is lazy: a truncated file passes the header read and fails here, on the pixels.
        vips_error_clear();
        throw AppException(ImportTexts::cannotDecodeImage());
    }
}

} // namespace velmora
