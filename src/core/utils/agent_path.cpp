/*
 * Pure text rules for agent paths. normalized turns any spelling into forward-slash text and
 * segments splits it; key lower-cases it when ignoresCase marks a drive or share path. isWithin
 * and findRoot refuse "." and ".." parts, compare segment lists exactly, and then compare them
 * again after VietnameseText::fold. findRoot prefers exact matches and then the deepest root, and
 * resolveUnder rebuilds the request path on the chosen root's own text. The regular expressions
 * are function-local statics built once.
 */
#include "core/utils/agent_path.h"

#include "core/utils/vietnamese_text.h"

#include <QRegularExpression>

namespace velmora {

namespace {

const QRegularExpression &drivePattern()
{
    // Matches "C:" alone or "C:/..." but not "C:x".
    static const QRegularExpression re(QStringLiteral("^[A-Za-z]:(/|$)"));
    return re;
}

const QRegularExpression &driveWithSlashPattern()
{
    // The same with one leading slash, as in a URL path "/C:/Users"; normalized drops that slash.
    static const QRegularExpression re(QStringLiteral("^/[A-Za-z]:(/|$)"));
    return re;
}

const QRegularExpression &slashRuns()
{
    static const QRegularExpression re(QStringLiteral("/+"));
    return re;
}

QString withForwardSlashes(const QString &path)
{
    QString out = path;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

} // namespace

QString AgentPath::normalized(const QString &path)
{
    QString text = withForwardSlashes(path.trimmed());
    if (driveWithSlashPattern().match(text).hasMatch())
        text.remove(0, 1);
    // The share flag is read before the collapse, because the collapse would turn "//srv" into
    // "/srv"; the slash is put back afterwards.
    const bool share = text.startsWith(QLatin1String("//"));
    text.replace(slashRuns(), QStringLiteral("/"));
    if (share)
        text.prepend(QLatin1Char('/'));
    // A lone "/" is kept as the root, but "C:/" becomes "C:".
    if (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QStringList AgentPath::segments(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool AgentPath::ignoresCase(const QString &path)
{
    // Expects normalised text: a "/C:" form matches only after normalized has dropped its slash.
    return drivePattern().match(path).hasMatch() || path.startsWith(QLatin1String("//"));
}

bool AgentPath::startsWith(const QStringList &list, const QStringList &prefix)
{
    // An empty prefix never matches, so a root with no segments contains nothing.
    if (prefix.isEmpty() || prefix.size() > list.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (list.at(i) != prefix.at(i))
            return false;
    }
    return true;
}

QString AgentPath::key(const QString &path)
{
    const QString n = normalized(path);
    // Example: "C:\Photos\" gives the key "c:/photos".
    return ignoresCase(n) ? n.toLower() : n;
}

QString AgentPath::basename(const QString &path)
{
    const QStringList parts = segments(normalized(path));
    // An input with no segments, such as "/" or "", comes back exactly as given, not normalised.
    return parts.isEmpty() ? path : parts.last();
}

bool AgentPath::isAbsolute(const QString &path)
{
    const QString text = withForwardSlashes(path.trimmed());
    // Works on unnormalised text: "/C:/x" and "\\srv" count through their leading slash, and "C:"
    // through the drive pattern.
    return text.startsWith(QLatin1Char('/')) || drivePattern().match(text).hasMatch();
}

bool AgentPath::hasTraversal(const QString &path)
{
    // Checks the raw text, so the empty part in "a//b" is harmless but "a/./b" is refused.
    const QStringList parts = withForwardSlashes(path).split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return true;
    }
    return false;
}

bool AgentPath::exactWithin(const QString &path, const QString &root)
{
    const QString normalizedPath = normalized(path);
    // The root decides case: under a drive or share root both sides are lower-cased; otherwise the
    // path keeps its case.
    const bool lower = ignoresCase(normalized(root));
    return startsWith(segments(lower ? normalizedPath.toLower() : normalizedPath), segments(key(root)));
}

bool AgentPath::foldedWithin(const QString &path, const QString &root)
{
    // Both sides are also accent- and case-folded, so "/Ảnh/x" lies within a root written "/anh".
    return startsWith(segments(VietnameseText::fold(key(path))), segments(VietnameseText::fold(key(root))));
}

bool AgentPath::isWithin(const QString &path, const QString &root)
{
    // Traversal is refused before any comparison, because ".." could climb out of a root that the
    // segment-prefix test accepts.
    if (hasTraversal(path))
        return false;
    return exactWithin(path, root) || foldedWithin(path, root);
}

std::optional<QString> AgentPath::deepest(const QStringList &roots)
{
    std::optional<QString> best;
    // Starting at -1 lets a zero-segment root win when it is the only candidate; the strict >
    // keeps the earlier root on a tie.
    qsizetype bestDepth = -1;
    for (const QString &root : roots) {
        const qsizetype depth = segments(normalized(root)).size();
        if (depth > bestDepth) {
            best = root;
            bestDepth = depth;
        }
    }
    return best;
}

std::optional<QString> AgentPath::findRoot(const QString &path, const QStringList &roots)
{
    if (hasTraversal(path))
        return std::nullopt;
    // A root that matches exactly is not also tried folded. Folded roots are used only when no
    // root matched exactly, even if the folded root is deeper.
    QStringList exact;
    QStringList folded;
    for (const QString &root : roots) {
        if (exactWithin(path, root))
            exact.append(root);
        else if (foldedWithin(path, root))
            folded.append(root);
    }
    if (!exact.isEmpty())
        return deepest(exact);
    return deepest(folded);
}

QString AgentPath::resolveUnder(const QString &path, const QString &root)
{
    // Drops as many leading segments as the root has. Example: path "c:/photos/a/b.jpg" under root
    // "C:\Photos" leaves ["a","b.jpg"], giving "C:\Photos\a\b.jpg".
    const QStringList rest = segments(normalized(path)).mid(segments(key(root)).size());
    if (rest.isEmpty())
        return root;
    // The root's separator wins, so a root written with backslashes yields a backslash path.
    const QChar sep = root.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    QString base = root;
    // Trailing separators are trimmed, but a single character such as "/" is kept; the check below
    // then handles it.
    while (base.size() > 1 && (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\'))))
        base.chop(1);
    // A bare "/" root must not turn the result into a "//" network-share path.
    if (base.endsWith(sep))
        return base + rest.join(sep);
    return base + sep + rest.join(sep);
}

} // namespace velmora
