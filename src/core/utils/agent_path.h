#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// Text-only rules for the paths the agent receives (request bodies, URLs, preferences, disk): how
// they are normalised and compared, how traversal is refused, which shared folder holds a path and
// how a request path is rebuilt on the folder's own spelling. Never touches the file system.
class AgentPath
{
public:
    // Trimmed, backslashes as "/", "/C:/x" as "C:/x", runs of "/" collapsed (a leading "//" of a
    // network share kept), one trailing "/" dropped unless the text is "/".
    [[nodiscard]] static QString normalized(const QString &path);
    // Non-empty parts between "/" (apply to normalised text).
    [[nodiscard]] static QStringList segments(const QString &path);
    // Drive-letter paths and network shares compare case-insensitively (normalised text).
    [[nodiscard]] static bool ignoresCase(const QString &path);
    // True when prefix is non-empty, no longer than list, and equal element-wise to its start.
    [[nodiscard]] static bool startsWith(const QStringList &list, const QStringList &prefix);

    // Normalised form, lower-cased when the path ignores case: the map key for a path.
    [[nodiscard]] static QString key(const QString &path);
    // Last segment, or the input unchanged when it has none.
    [[nodiscard]] static QString basename(const QString &path);
    [[nodiscard]] static bool isAbsolute(const QString &path);
    // True if any "/"- or "\"-separated part is exactly "." or "..". Decoding is the caller's job.
    [[nodiscard]] static bool hasTraversal(const QString &path);
    // Exact segment-prefix comparison first, then the accent- and case-folded one. A root without
    // segments ("/", "") contains nothing.
    [[nodiscard]] static bool isWithin(const QString &path, const QString &root);
    // The deepest root holding the path, as written in roots; exact matches beat folded ones and
    // the earlier root wins a tie.
    [[nodiscard]] static std::optional<QString> findRoot(const QString &path, const QStringList &roots);
    // The path rebuilt on top of root's own text: root's separator and spelling for the leading
    // part, the path's own segments for the rest.
    [[nodiscard]] static QString resolveUnder(const QString &path, const QString &root);

private:
    [[nodiscard]] static bool exactWithin(const QString &path, const QString &root);
    [[nodiscard]] static bool foldedWithin(const QString &path, const QString &root);
    [[nodiscard]] static std::optional<QString> deepest(const QStringList &roots);
};

} // namespace velmora
