/*
 * Answers the search endpoint with folder entries taken from the watch folders. search() tries the
 * cases in order. An empty query gives the roots sorted by folded basename. A five-digit ID,
 * optionally after "id" or "#", gives the root with that ID. An absolute path is resolved under
 * its root. Otherwise it collects roots whose folded name or ID matches, then breadth-first
 * subfolder matches under each root. All of these append to one result array capped at kResultCap.
 * m_ids maps a root path to its ID, and entries take "id" or "root_id" from it.
 */
#include "features/tunnel/data/local_api/folder_search.h"

#include "core/utils/agent_path.h"
#include "core/utils/vietnamese_text.h"
#include "features/tunnel/data/local_api/folder_listing.h"
#include "features/tunnel/data/local_api/fs_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <deque>
#include <filesystem>

namespace velmora {

namespace fs = std::filesystem;

namespace {

const QRegularExpression &idPrefix()
{
    // Drops a leading "id" or "#" in any case, plus the spaces after it, so "ID 12345" and
    // "#12345" both become "12345".
    static const QRegularExpression re(QStringLiteral("^(?:id|#)\\s*"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool isDigits(const QString &text, int min, int max)
{
    if (text.size() < min || text.size() > max)
        return false;
    // Checks for ASCII digits only, after the length check, so an empty text fails whenever min is
    // above zero.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

FolderSearch::FolderSearch(QStringList watchFolders, QHash<QString, QString> ids)
    : m_watchFolders(std::move(watchFolders)), m_ids(std::move(ids))
{
}

bool FolderSearch::isSkippedSearchDir(const QString &name)
{
    static const QStringList skipped = {QStringLiteral("Library"), QStringLiteral("Applications"),
                                        QStringLiteral("System"), QStringLiteral("node_modules")};
    // Names in the list are compared exactly, with case.
    return name.startsWith(QLatin1Char('.')) || skipped.contains(name);
}

OrderedJson FolderSearch::rootEntry(const QString &root) const
{
    OrderedJson entry;
    entry["path"] = root.toStdString();
    entry["type"] = "folder";
    entry["name"] = AgentPath::basename(root).toStdString();
    // A root without an entry in m_ids gets no "id" member.
    if (const auto id = m_ids.constFind(root); id != m_ids.cend())
        entry["id"] = id->toStdString();
    entry["is_root"] = true;
    return entry;
}

OrderedJson FolderSearch::childEntry(const QString &path, const QString &root) const
{
    OrderedJson entry;
    entry["path"] = path.toStdString();
    entry["type"] = "folder";
    entry["name"] = AgentPath::basename(path).toStdString();
    entry["is_root"] = false;
    if (const auto id = m_ids.constFind(root); id != m_ids.cend())
        entry["root_id"] = id->toStdString();
    return entry;
}

OrderedJson FolderSearch::firstRoots() const
{
    QStringList roots = m_watchFolders;
    // Sorts a copy. stable_sort keeps the configured order among roots whose folded basenames are
    // equal.
    std::stable_sort(roots.begin(), roots.end(), [](const QString &a, const QString &b) {
        return VietnameseText::fold(AgentPath::basename(a)) < VietnameseText::fold(AgentPath::basename(b));
    });
    OrderedJson result = OrderedJson::array();
    for (qsizetype i = 0; i < roots.size() && i < kResultCap; ++i)
        result.push_back(rootEntry(roots.at(i)));
    return result;
}

OrderedJson FolderSearch::absoluteQuery(const QString &query) const
{
    OrderedJson result = OrderedJson::array();
    const auto root = AgentPath::findRoot(query, m_watchFolders);
    if (!root)
        return result;
    const QString resolved = AgentPath::resolveUnder(query, *root);
    // A query that resolves to the root itself is answered with the root entry rather than a child
    // entry.
    if (AgentPath::key(resolved) == AgentPath::key(*root)) {
        result.push_back(rootEntry(*root));
        return result;
    }
    std::error_code ec;
    // A path that is not an existing folder, a file included, gives an empty array.
    if (fs::is_directory(toFsPath(resolved), ec))
        result.push_back(childEntry(resolved, *root));
    return result;
}

void FolderSearch::searchSubfolders(const QString &root, const QString &foldedQuery, OrderedJson &result) const
{
    struct Queued
    {
        QString path;
        int depth;
    };
    // Each queued folder carries its depth below the root, which starts at 0.
    std::deque<Queued> queue{{root, 0}};
    // result already holds earlier matches from the root pass and from earlier roots, so the cap
    // counts the whole answer.
    while (!queue.empty() && result.size() < kResultCap) {
        const Queued folder = queue.front();
        queue.pop_front();
        std::error_code ec;
        fs::directory_iterator it(toFsPath(folder.path), ec);
        if (ec)
            continue; // unreadable or vanished: passed over
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            std::error_code statError;
            if (!fs::is_directory(it->path(), statError)) // follows links
                continue;
            const QString name = fromFsName(it->path());
            if (isSkippedSearchDir(name))
                continue;
            const QString path = FolderListing::join(folder.path, name);
            // The match is on the folded basename. A folder that does not match is still queued
            // below, so deeper matches are found.
            if (VietnameseText::fold(name).contains(foldedQuery)) {
                result.push_back(childEntry(path, root));
                if (result.size() >= kResultCap)
                    return;
            }
            const int depth = folder.depth + 1;
            // Children are queued only up to depth 9. A folder at depth 9 is still read, so its
            // children at depth 10 can match, but nothing below them is read.
            if (depth <= kMaxQueuedDepth)
                queue.push_back({path, depth});
        }
    }
}

OrderedJson FolderSearch::search(const QString &query) const
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        return firstRoots();

    QString t = q;
    t.remove(idPrefix());
    t = t.trimmed();
    // Exactly five digits is taken as an exact ID lookup. A hit returns that root alone, and a
    // miss falls through to the cases below.
    if (isDigits(t, 5, 5)) {
        for (const QString &root : m_watchFolders) {
            if (m_ids.value(root) == t)
                return OrderedJson::array({rootEntry(root)});
        }
    }

    // Tested on q, the trimmed query, so stripping the ID prefix has no effect on path handling.
    if (AgentPath::isAbsolute(q))
        return absoluteQuery(q);

    // Three to five digits may be part of an ID: "234" selects a root whose ID is "12345" through
    // contains().
    const bool idLike = isDigits(t, 3, 5);
    const QString folded = VietnameseText::fold(q);
    OrderedJson result = OrderedJson::array();
    for (const QString &root : m_watchFolders) {
        const auto id = m_ids.constFind(root);
        const bool idMatch = idLike && id != m_ids.cend() && id->contains(t);
        if (VietnameseText::fold(AgentPath::basename(root)).contains(folded) || idMatch)
            result.push_back(rootEntry(root));
    }
    // Roots are scanned in configured order. Once the cap is reached, later roots are not read.
    for (const QString &root : m_watchFolders) {
        if (result.size() >= kResultCap)
            break;
        searchSubfolders(root, folded, result);
    }
    return result;
}

} // namespace velmora

