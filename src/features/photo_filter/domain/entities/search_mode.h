#pragma once
#include <QString>

#include <optional>

namespace velmora {

// How a name is compared with a file name; every test ignores case.
enum class SearchMode { containsAnywhere, startsWith, endsWith, exactMatch };

// "containsAnywhere", ... as used in QML and the command line.
[[nodiscard]] QString searchModeName(SearchMode mode);
[[nodiscard]] std::optional<SearchMode> searchModeFromName(const QString &name);

} // namespace velmora
