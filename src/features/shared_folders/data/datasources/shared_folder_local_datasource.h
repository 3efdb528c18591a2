#pragma once
#include "features/shared_folders/data/models/shared_folder_record.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

// The shared folder records and the folder sort option, as kept in the preferences store.
// Throws AppException on stored records it cannot read.
class SharedFolderLocalDatasource
{
public:
    // Given the records as stored, yields the list to store, or nothing to leave them as they are.
    using RecordsChange =
        std::function<QCoro::Task<std::optional<QList<SharedFolderRecord>>>(QList<SharedFolderRecord>)>;

    virtual ~SharedFolderLocalDatasource() = default;

    // The stored records, in list order, straight from the store's memory. Absent, empty or
    // non-JSON text reads as no records; JSON that is not an array of readable records throws.
    [[nodiscard]] virtual QList<SharedFolderRecord> readAll() const = 0;
    // Replaces the stored records. Queued behind any updateRecords() in progress, so it must not
    // be awaited from inside a change (return the list from the change instead).
    virtual QCoro::Task<> writeAll(QList<SharedFolderRecord> records) = 0;
    // Reads the records, awaits the change and stores its result, as one step: such steps (and
    // writeAll) run one at a time in the order they were asked for, so a change that waits on a
    // scan cannot be overwritten by, or overwrite, another. Returns the records stored at the end.
    // An error from reading or from the change propagates and stores nothing.
    virtual QCoro::Task<QList<SharedFolderRecord>> updateRecords(RecordsChange change) = 0;

    // The stored sort option name, or nothing.
    [[nodiscard]] virtual std::optional<QString> readSortOption() const = 0;
    virtual QCoro::Task<> writeSortOption(QString name) = 0;
};

} // namespace velmora
