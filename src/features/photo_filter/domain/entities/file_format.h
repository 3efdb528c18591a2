#pragma once
#include <QString>

#include <optional>

namespace velmora {

// The format filter's choices, in selector order.
enum class FileFormat {
    all, jpg, jpeg, tiff, png, cr2, cr3, crw, nef, nrw, arw, srf, sr2, raf, orf, rw2, raw, pef, dng,
    rwl, srw, threefr, mef, iiq, x3f
};

inline constexpr int kFileFormatCount = 25;

// The value's name ("all", "jpg", "threefr"): the suffix of its label key and the CLI spelling.
[[nodiscard]] QString fileFormatName(FileFormat format);
[[nodiscard]] std::optional<FileFormat> fileFormatFromName(const QString &name);

} // namespace velmora
