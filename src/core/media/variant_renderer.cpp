#include "core/media/variant_renderer.h"

#include <QFile>
#include <QRegularExpression>

#include <vips/vips8>

#include <mutex>

namespace velmora {

namespace {

// Formats the web service shows. Anything else libvips could open (SVG, PDF, ...) is refused,
// whatever the file is named.
bool isAllowedLoader(const char *loader)
{
    static const QRegularExpression allowed(
        QStringLiteral("^VipsForeignLoad(Jpeg|Png|Spng|Gif|Nsgif|Webp)Buffer$"));
    return loader && allowed.match(QLatin1String(loader)).hasMatch();
}

QByteArray encodeJpeg(const vips::VImage &image)
{
    VipsBlob *blob = image.jpegsave_buffer(vips::VImage::option()
                                               ->set("Q", VariantRenderer::kJpegQuality)
                                               ->set("strip", true));
    size_t length = 0;
    const void *data = vips_blob_get(blob, &length);
    QByteArray out(static_cast<const char *>(data), static_cast<qsizetype>(length));
    vips_area_unref(VIPS_AREA(blob));
    return out;
}

} // namespace

void VariantRenderer::ensureInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("velmora") != 0)
            vips_error_clear();
        // Each render touches a source once; caching operations would only grow memory.
        vips_cache_set_max(0);
    });
}

std::optional<QMap<int, QByteArray>> VariantRenderer::renderVariants(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return renderBytes(bytes);
}

std::optional<QMap<int, QByteArray>> VariantRenderer::renderBytes(const QByteArray &bytes)
{
    ensureInitialised();
    if (bytes.isEmpty())
        return std::nullopt;
    if (!isAllowedLoader(vips_foreign_find_load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        vips_error_clear();
        return std::nullopt;
    }
    try {
        // Shrink-on-load straight to at most 1600 px wide (height unbounded, never enlarged);
        // thumbnail also turns the pixels upright from the EXIF orientation.
        VipsBlob *source = vips_blob_new(nullptr, bytes.constData(), static_cast<size_t>(bytes.size()));
        vips::VImage current;
        try {
            current = vips::VImage::thumbnail_buffer(source, 1600,
                                                     vips::VImage::option()
                                                         ->set("height", VIPS_MAX_COORD)
                                                         ->set("size", VIPS_SIZE_DOWN)
                                                         ->set("fail_on", VIPS_FAIL_ON_TRUNCATED)
                                                         // the buffer loader only sees this form
                                                         ->set("option_string", "fail_on=truncated"));
            if (current.has_alpha())
                current = current.flatten(vips::VImage::option()->set("background", std::vector<double>{255.0}));
            // The one decode: every width below is made from pixels in memory.
            current = current.copy_memory();
        } catch (...) {
            vips_area_unref(VIPS_AREA(source));
            throw;
        }
        vips_area_unref(VIPS_AREA(source));

        QMap<int, QByteArray> out;
        for (const int width : {1600, 960, 480}) {
            if (width < current.width()) {
                const double scale = static_cast<double>(width) / current.width();
                current = current.resize(scale).copy_memory();
            }
            out.insert(width, encodeJpeg(current));
        }
        return out;
    } catch (...) {
        vips_error_clear();
        return std::nullopt;
    }
}

} // namespace velmora
