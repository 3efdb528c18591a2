/*
 * Converts sort options to their stored names and back through one table indexed by the enum
 * value, so the table's order must match the enum's declaration order.
 */
#include "features/shared_folders/domain/entities/folder_sort_option.h"

#include <array>

namespace velmora {

namespace {
constexpr std::array<const char *, 5> kNames = {"recentlyAdded", "recentlyUpdated", "nameAz", "mostImages",
                                                "needsAttention"};
}

QString folderSortOptionName(FolderSortOption option)
{
    // at() throws std::out_of_range for a value outside the table.
    return QLatin1String(kNames.at(static_cast<size_t>(option)));
}

FolderSortOption folderSortOptionFromName(const QString &name)
{
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (name == QLatin1String(kNames[i]))
            return static_cast<FolderSortOption>(i);
    }
    return FolderSortOption::recentlyAdded;
}

} // namespace velmora
