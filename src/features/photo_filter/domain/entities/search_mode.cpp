/*
 * Converts SearchMode values to and from their names. searchModeFromName tries each mode and
 * compares against searchModeName, so the two directions use the same spellings.
 */
#include "features/photo_filter/domain/entities/search_mode.h"

namespace velmora {

QString searchModeName(SearchMode mode)
{
    switch (mode) {
    case SearchMode::containsAnywhere: return QStringLiteral("containsAnywhere");
    case SearchMode::startsWith: return QStringLiteral("startsWith");
    case SearchMode::endsWith: return QStringLiteral("endsWith");
    case SearchMode::exactMatch: return QStringLiteral("exactMatch");
    }
    // Reached only for a value outside the enumerators; the empty string it returns maps back to
    // nothing.
    return {};
}

std::optional<SearchMode> searchModeFromName(const QString &name)
{
    for (auto mode : {SearchMode::containsAnywhere, SearchMode::startsWith, SearchMode::endsWith,
                      SearchMode::exactMatch}) {
        // Case-sensitive: "startswith" gives nullopt.
        if (searchModeName(mode) == name)
            return mode;
    }
    return std::nullopt;
}

} // namespace velmora
