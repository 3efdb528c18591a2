/*
 * Builds each platform's child-process commands as plain data, without running anything. Only
 * macOS gets commands for attribute removal and destination clean-up. Every path operand passes
 * through asOperand first.
 */
#include "features/photo_filter/data/platform/file_commands.h"

namespace velmora {

namespace {
// Paths per "xattr -c" run, well under any argument-length limit.
constexpr qsizetype kPathsPerRun = 200;

// A path handed to a tool must never read as an option.
QString asOperand(const QString &path)
{
    // For example, "-x.jpg" becomes "./-x.jpg", which the tool reads as a relative path rather
    // than as a flag.
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}

QStringList asOperands(const QStringList &paths)
{
    QStringList out;
    out.reserve(paths.size());
    for (const QString &p : paths)
        out << asOperand(p);
    return out;
}
} // namespace

// The platform is fixed when the program is compiled, not detected at run time.
FileCommands FileCommands::forCurrentPlatform()
{
#if defined(Q_OS_MACOS)
    return FileCommands(Platform::MacOS);
#elif defined(Q_OS_WIN)
    return FileCommands(Platform::Windows);
#else
    return FileCommands(Platform::Linux);
#endif
}

QStringList FileCommands::removedAttributes()
{
    return {QStringLiteral("com.apple.quarantine"),
            QStringLiteral("com.apple.metadata:kMDItemWhereFroms"),
            QStringLiteral("com.apple.FinderInfo"),
            QStringLiteral("com.apple.lastuseddate#PS"),
            QStringLiteral("com.apple.metadata:_kMDItemUserTags"),
            QStringLiteral("com.apple.metadata:kMDItemDownloadedDate"),
            QStringLiteral("com.apple.quarantine:LSQuarantineAgent")};
}

QList<PlatformCommand> FileCommands::attributeRemoval(const QString &destinationPath) const
{
    QList<PlatformCommand> out;
    if (m_platform != Platform::MacOS)
        return out;
    for (const QString &name : removedAttributes())
        out.append({QStringLiteral("xattr"), {QStringLiteral("-d"), name, asOperand(destinationPath)}});
    return out;
}

QList<PlatformCommand> FileCommands::destinationCleanup(const QString &folder, const QStringList &copiedPaths) const
{
    QList<PlatformCommand> out;
    if (m_platform != Platform::MacOS)
        return out;
    // For example, 450 paths give three "xattr -c" runs of 200, 200 and 50 paths, followed by
    // mdutil. With no paths, only mdutil runs.
    for (qsizetype i = 0; i < copiedPaths.size(); i += kPathsPerRun) {
        QStringList args{QStringLiteral("-c")};
        args += asOperands(copiedPaths.mid(i, kPathsPerRun));
        out.append({QStringLiteral("xattr"), args});
    }
    out.append({QStringLiteral("mdutil"), {QStringLiteral("-i"), QStringLiteral("off"), asOperand(folder)}});
    return out;
}

std::optional<PlatformCommand> FileCommands::revealFolder(const QString &folder) const
{
    switch (m_platform) {
    case Platform::MacOS: return PlatformCommand{QStringLiteral("open"), {asOperand(folder)}};
    case Platform::Linux: return PlatformCommand{QStringLiteral("xdg-open"), {asOperand(folder)}};
    case Platform::Windows: return PlatformCommand{QStringLiteral("explorer"), {asOperand(folder)}};
    }
    // Reached only by a Platform value outside the three enumerators.
    return std::nullopt;
}

} // namespace velmora
