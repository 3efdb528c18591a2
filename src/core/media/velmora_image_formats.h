#pragma once
#include <QString>

namespace velmora {

// The photo formats the web service shows, judged by the file name's extension.
class VelmoraImageFormats
{
public:
    // ".jpg", ".jpeg", ".png", ".gif" or ".webp", in any letter case; a leading-dot name
    // such as ".jpg" has no extension.
    [[nodiscard]] static bool isSupported(const QString &path);
};

} // namespace velmora
