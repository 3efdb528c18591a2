#pragma once
#include <QString>

namespace velmora {

// The orders the folder list can be shown in, in declaration order. The stored form is the name.
enum class FolderSortOption { recentlyAdded, recentlyUpdated, nameAz, mostImages, needsAttention };

// "recentlyAdded", "recentlyUpdated", "nameAz", "mostImages" or "needsAttention".
[[nodiscard]] QString folderSortOptionName(FolderSortOption option);
// The option with exactly this name; recentlyAdded for an unknown name.
[[nodiscard]] FolderSortOption folderSortOptionFromName(const QString &name);

} // namespace velmora
