#pragma once
#include <QHash>
#include <QString>

#include <optional>

namespace velmora {

// Folder path -> five-digit ID, read from the raw shared-folder records text. Anything unreadable
// gives no IDs rather than an error: the IDs only decorate listings and search results.
class SharedFolderIds
{
public:
    [[nodiscard]] static QHash<QString, QString> parse(const std::optional<QString> &recordsJson);
};

} // namespace velmora
