#pragma once
#include "features/photo_filter/domain/entities/file_format.h"

#include <QStringList>

namespace velmora {

// Extension tables of the format filter. Each table lists every extension in lower and upper case
// ("jpg", "JPG"), without the dot; lookups lower-case the extension first.
class FileFormats
{
public:
    // The `all` set: JPEG and raw extensions, without tiff, tif and png.
    [[nodiscard]] static QStringList getAllExtensions();
    [[nodiscard]] static QStringList getExtensionsByFormat(FileFormat format);

    // Whether a lower-case extension passes the given format.
    [[nodiscard]] static bool accepts(FileFormat format, const QString &lowerExtension);
    // Whether the folder scan admits a lower-case extension: the `all` set plus tiff, tif and png,
    // so that the tiff and png formats have candidates to filter.
    [[nodiscard]] static bool isScanned(const QString &lowerExtension);
};

} // namespace velmora
