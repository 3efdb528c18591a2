/*
 * Builds and inspects image files for the media tests through libvips: a synthetic colour image,
 * JPEG or PNG writers, a raw byte writer that creates the parent folder, a modification-time
 * setter, and a reader of a file's dimensions and whether it has EXIF data.
 */
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

#include <vips/vips8>

#include <optional>

namespace velmora::test {

// A smooth colour image with some structure, so JPEG sizes are realistic and orientation is visible.
inline vips::VImage sampleImage(int width, int height)
{
    const vips::VImage xy = vips::VImage::xyz(width, height);
    // xyz gives a two-band image of each pixel's x and y; scaling by 255 over the size spreads
    // them across the byte range.
    const vips::VImage x = xy[0] * (255.0 / width);
    const vips::VImage y = xy[1] * (255.0 / height);
    return x.bandjoin({y, (x + y) / 2}).cast(VIPS_FORMAT_UCHAR);
}

inline void writeJpeg(const vips::VImage &image, const QString &path, std::optional<int> orientation = {})
{
    // The tag is set on a copy, so the caller's image keeps its metadata.
    vips::VImage out = image.copy();
    if (orientation)
        out.set("orientation", *orientation);
    out.jpegsave(QFile::encodeName(path).constData());
}

inline void writePng(const vips::VImage &image, const QString &path)
{
    image.pngsave(QFile::encodeName(path).constData());
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    // section drops the last '/'-separated part, so the parent folder is created first.
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

inline void setMtime(const QString &path, const QDateTime &when)
{
    QFile f(path);
    // Qt sets file times only on an open file.
    f.open(QIODevice::ReadWrite);
    f.setFileTime(when, QFileDevice::FileModificationTime);
}

struct ImageSize
{
    int width = 0;
    int height = 0;
    bool hasExif = false;
};

inline ImageSize inspect(const QString &path)
{
    const vips::VImage image = vips::VImage::new_from_file(QFile::encodeName(path).constData());
    // get_typeof returns 0 when the image has no exif-data field.
    return {image.width(), image.height(), image.get_typeof("exif-data") != 0};
}

} // namespace velmora::test
