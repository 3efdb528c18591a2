#pragma once
#include <QString>

namespace velmora {

// Splitting of a base name at its last dot. A dot that begins the name does not start an
// extension, so ".jpg" has none and "IMG.0001.CR3" has "CR3".
class FileNameParts
{
public:
    // The base name of a path (after the last '/').
    [[nodiscard]] static QString baseName(const QString &path);
    // The part after the last dot, without the dot; empty when there is none.
    [[nodiscard]] static QString extension(const QString &baseName);
    // The base name without its last extension; the whole name when there is none.
    [[nodiscard]] static QString withoutExtension(const QString &baseName);
};

} // namespace velmora
