/*
 * Maps FileFormat values to and from their names through one table indexed by the enum value. Its
 * entries must stay in enum order, kFileFormatCount of them.
 */
#include "features/photo_filter/domain/entities/file_format.h"

#include <array>

namespace velmora {

namespace {
constexpr std::array<const char *, kFileFormatCount> kNames = {
    "all", "jpg", "jpeg", "tiff", "png", "cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2",
    "raf", "orf", "rw2", "raw", "pef", "dng", "rwl", "srw", "threefr", "mef", "iiq", "x3f"};
} // namespace

QString fileFormatName(FileFormat format)
{
    // at() throws std::out_of_range for a value outside the table instead of reading past it.
    return QString::fromLatin1(kNames.at(static_cast<size_t>(format)));
}

std::optional<FileFormat> fileFormatFromName(const QString &name)
{
    // Linear and case-sensitive: "JPG" gives nullopt, "jpg" gives FileFormat::jpg.
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (name == QLatin1String(kNames[i]))
            return static_cast<FileFormat>(i);
    }
    return std::nullopt;
}

} // namespace velmora
