#pragma once
#include <QByteArray>
#include <QSize>
#include <QString>

namespace velmora {

// Turns a picked image into the JPEG sent for text recognition: at most 1920 x 1080, quality 85.
// Blocking and CPU-heavy: run it on a worker thread.
class VisionImagePreparer
{
public:
    static constexpr int kMaxWidth = 1920;
    static constexpr int kMaxHeight = 1080;
    static constexpr int kJpegQuality = 85;

    // Throws AppException("Không thể decode ảnh") when the bytes are no image the codec knows.
    [[nodiscard]] static QByteArray prepareFile(const QString &path);
    [[nodiscard]] static QByteArray prepare(const QByteArray &imageBytes);

    // The size the image is scaled to (before any black bands), and the final canvas size.
    struct Geometry
    {
        QSize scaled;
        QSize canvas;
    };
    [[nodiscard]] static Geometry geometryFor(QSize source);
};

} // namespace velmora
