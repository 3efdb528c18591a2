#pragma once
#include "features/photo_filter/data/platform/platform_command.h"

#include <QList>

#include <optional>

namespace velmora {

// The child processes the file layer runs, per platform, as plain data. macOS strips download and
// Finder attributes from copies and turns Spotlight indexing off for the destination; other
// platforms have no such attributes, so those lists are empty there.
class FileCommands
{
public:
    enum class Platform { MacOS, Linux, Windows };

    explicit FileCommands(Platform platform) : m_platform(platform) {}
    [[nodiscard]] static FileCommands forCurrentPlatform();
    [[nodiscard]] Platform platform() const { return m_platform; }

    // Attribute removals for one fresh copy, in order.
    [[nodiscard]] QList<PlatformCommand> attributeRemoval(const QString &destinationPath) const;
    // Clean-up of a destination after a run: clear attributes of the copies, stop indexing.
    [[nodiscard]] QList<PlatformCommand> destinationCleanup(const QString &folder, const QStringList &copiedPaths) const;
    // Shows a folder in the file manager, or nothing when the platform has no such command.
    [[nodiscard]] std::optional<PlatformCommand> revealFolder(const QString &folder) const;

    // The attribute names removed from every copy on macOS.
    [[nodiscard]] static QStringList removedAttributes();

private:
    Platform m_platform;
};

} // namespace velmora
