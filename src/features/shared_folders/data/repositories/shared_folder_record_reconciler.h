#pragma once
#include "features/shared_folders/data/datasources/shared_folder_local_datasource.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

namespace velmora {

// Brings the stored records back into step with the local server's watch-folder list, the first
// step of every folder list load: unpaused records whose folder is no longer served are dropped,
// paused ones stay, and every served path without a record gets a new one.
class SharedFolderRecordReconciler
{
public:
    using Clock = std::function<LocalDateTime()>;
    using IdGenerator = std::function<QString(const QSet<QString> &usedIds)>;

    explicit SharedFolderRecordReconciler(std::shared_ptr<SharedFolderLocalDatasource> local,
                                          Clock clock = &LocalDateTime::now, IdGenerator generateId = {});

    // The reconciled records: kept records in their order, then new ones in watch-folder order.
    // Stores them only when a record was dropped or created. Throws StateException when no free
    // ID is left, before anything is stored, and whatever readAll() throws.
    [[nodiscard]] QCoro::Task<QList<SharedFolderRecord>> reconcile(QStringList watchFolders) const;

    // The same step over a given list: the new list, or nothing when no record was dropped or
    // created.
    [[nodiscard]] static std::optional<QList<SharedFolderRecord>> reconcileRecords(
        const QList<SharedFolderRecord> &records, const QStringList &watchFolders, const Clock &clock,
        const IdGenerator &generateId);

private:
    std::shared_ptr<SharedFolderLocalDatasource> m_local;
    Clock m_clock;
    IdGenerator m_generateId;
};

} // namespace velmora
