#pragma once
#include "features/tunnel/data/local_api/api_reply.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace velmora {

// Finds shared folders and their subfolders by ID, absolute path or accent-folded name. Reads the
// file system (breadth first, bounded by kResultCap and kMaxQueuedDepth): run it on a worker thread.
class FolderSearch
{
public:
    static constexpr int kResultCap = 50;
    static constexpr int kMaxQueuedDepth = 9;

    FolderSearch(QStringList watchFolders, QHash<QString, QString> ids);

    // The folder entries answering the query, as a JSON array.
    [[nodiscard]] OrderedJson search(const QString &query) const;

    // Dot folders and system or dependency folders that are never matched nor entered.
    [[nodiscard]] static bool isSkippedSearchDir(const QString &name);

private:
    [[nodiscard]] OrderedJson rootEntry(const QString &root) const;
    [[nodiscard]] OrderedJson childEntry(const QString &path, const QString &root) const;
    [[nodiscard]] OrderedJson firstRoots() const;
    [[nodiscard]] OrderedJson absoluteQuery(const QString &query) const;
    void searchSubfolders(const QString &root, const QString &foldedQuery, OrderedJson &result) const;

    QStringList m_watchFolders;
    QHash<QString, QString> m_ids;
};

} // namespace velmora
