#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

class ImageVariantCache;

// What the endpoint handlers may see and change of the server's state. The lists are read fresh from
// the preferences store on every call, so an update is visible to the next request.
class LocalApiContext
{
public:
    virtual ~LocalApiContext() = default;
    [[nodiscard]] virtual QStringList watchFolders() const = 0;
    [[nodiscard]] virtual QStringList whitelist() const = 0;
    [[nodiscard]] virtual std::optional<QString> mainTunnelUrl() const = 0;
    // The raw "shared_folders_v1" text (folder IDs come from it), or nothing.
    [[nodiscard]] virtual std::optional<QString> sharedFoldersJson() const = 0;
    // Stores the whitelist and announces the config change.
    virtual void updateWhitelist(const QStringList &whitelist) = 0;
    virtual ImageVariantCache &variantCache() = 0;
    // Appends a line to the system log.
    virtual void log(const QString &line) = 0;
};

} // namespace velmora
