/*
 * Decides support by the file name's extension alone, after turning backslashes into slashes so
 * that Windows-style paths split at the right place.
 */
#include "core/media/velmora_image_formats.h"

namespace velmora {

bool VelmoraImageFormats::isSupported(const QString &path)
{
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // -1 means there is no dot; "photo." gives the extension ".", which matches nothing.
    if (dot <= 0)
        return false;
    const QString ext = name.mid(dot).toLower();
    return ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg") || ext == QLatin1String(".png")
        || ext == QLatin1String(".gif") || ext == QLatin1String(".webp");
}

} // namespace velmora
