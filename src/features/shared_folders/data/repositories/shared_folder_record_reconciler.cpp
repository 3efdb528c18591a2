#include "features/shared_folders/data/repositories/shared_folder_record_reconciler.h"

#include "core/error/state_exception.h"
#include "features/shared_folders/domain/services/folder_id_generator.h"

namespace velmora {

namespace {

QCoro::Task<std::optional<QList<SharedFolderRecord>>> reconcileStep(
    QList<SharedFolderRecord> records, QStringList watchFolders, SharedFolderRecordReconciler::Clock clock,
    SharedFolderRecordReconciler::IdGenerator generateId)
{
    co_return SharedFolderRecordReconciler::reconcileRecords(records, watchFolders, clock, generateId);
}

} // namespace

SharedFolderRecordReconciler::SharedFolderRecordReconciler(std::shared_ptr<SharedFolderLocalDatasource> local,
                                                           Clock clock, IdGenerator generateId)
    : m_local(std::move(local))
    , m_clock(std::move(clock))
    , m_generateId(std::move(generateId))
{
    if (!m_generateId)
        m_generateId = [](const QSet<QString> &used) { return FolderIdGenerator::generate(used); };
}

std::optional<QList<SharedFolderRecord>> SharedFolderRecordReconciler::reconcileRecords(
    const QList<SharedFolderRecord> &records, const QStringList &watchFolders, const Clock &clock,
    const IdGenerator &generateId)
{
    const QSet<QString> served(watchFolders.cbegin(), watchFolders.cend());

    // Paused folders are off the watch-folder list on purpose, so they stay. Duplicates among the
    // kept records are left as they are.
    QList<SharedFolderRecord> result;
    QSet<QString> paths;
    QSet<QString> ids;
    for (const SharedFolderRecord &record : records) {
        if (!record.paused() && !served.contains(record.path()))
            continue;
        result.append(record);
        paths.insert(record.path());
        ids.insert(record.id());
    }
    const bool dropped = result.size() != records.size();

    bool created = false;
    for (const QString &path : watchFolders) {
        if (paths.contains(path))
            continue;
        if (ids.size() >= FolderIdGenerator::kIdCount)
            throw StateException(FolderIdGenerator::exhaustedMessage());
        const QString id = generateId(ids);
        ids.insert(id);
        paths.insert(path);
        result.append(SharedFolderRecord(id, path, clock()));
        created = true;
    }

    if (!dropped && !created)
        return std::nullopt;
    return result;
}

QCoro::Task<QList<SharedFolderRecord>> SharedFolderRecordReconciler::reconcile(QStringList watchFolders) const
{
    // Runs inside the records' write queue so that a folder action cannot land between the read
    // and the write. A plain function, not a coroutine: the change owns copies of everything it
    // needs, so the reconciler itself need not outlive the call.
    return m_local->updateRecords([watchFolders = std::move(watchFolders), clock = m_clock,
                                   generateId = m_generateId](QList<SharedFolderRecord> records) {
        return reconcileStep(std::move(records), watchFolders, clock, generateId);
    });
}

} // namespace velmora
