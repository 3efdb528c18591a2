/*
 * Splits paths and base names by plain character searches for '/' and '.', without touching the
 * file system.
 */
#include "features/photo_filter/domain/services/file_name_parts.h"

namespace velmora {

QString FileNameParts::baseName(const QString &path)
{
    // Only '/' separates; a backslash stays part of the name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString FileNameParts::extension(const QString &baseName)
{
    const qsizetype dot = baseName.lastIndexOf(QLatin1Char('.'));
    // With dot > 0, a leading dot starts no extension. A trailing dot gives an empty one: "IMG."
    // yields "", and withoutExtension gives "IMG".
    return dot > 0 ? baseName.mid(dot + 1) : QString();
}

QString FileNameParts::withoutExtension(const QString &baseName)
{
    const qsizetype dot = baseName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? baseName.left(dot) : baseName;
}

} // namespace velmora
