#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace velmora {

// Turns one photo into its three JPEG variants. Pure and thread-safe: runs on worker threads.
class VariantRenderer
{
public:
    static constexpr int kJpegQuality = 70;

    // Starts libvips once per process with its operation cache off.
    static void ensureInitialised();

    // Width -> JPEG bytes for 1600, 960 and 480, upright and without metadata. An image narrower
    // than a width is stored at its own width. nullopt when the file cannot be read or decoded.
    [[nodiscard]] static std::optional<QMap<int, QByteArray>> renderVariants(const QString &path);
    [[nodiscard]] static std::optional<QMap<int, QByteArray>> renderBytes(const QByteArray &bytes);
};

} // namespace velmora
