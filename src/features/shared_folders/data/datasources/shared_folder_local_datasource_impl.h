#pragma once
#include "core/platform/preferences_store.h"
#include "features/shared_folders/data/datasources/async_mutex.h"
#include "features/shared_folders/data/datasources/shared_folder_local_datasource.h"

#include <memory>

namespace velmora {

// Records under "shared_folders_v1" as one compact JSON array text, the sort option name under
// "shared_folders_sort_v1". All record writes go through one FIFO queue.
class SharedFolderLocalDatasourceImpl : public SharedFolderLocalDatasource
{
public:
    static constexpr QLatin1String kRecordsKey{"shared_folders_v1"};
    static constexpr QLatin1String kSortOptionKey{"shared_folders_sort_v1"};

    explicit SharedFolderLocalDatasourceImpl(std::shared_ptr<PreferencesStore> store);

    [[nodiscard]] QList<SharedFolderRecord> readAll() const override;
    QCoro::Task<> writeAll(QList<SharedFolderRecord> records) override;
    QCoro::Task<QList<SharedFolderRecord>> updateRecords(RecordsChange change) override;
    [[nodiscard]] std::optional<QString> readSortOption() const override;
    QCoro::Task<> writeSortOption(QString name) override;

    // The records in a stored text, by the rules of readAll().
    [[nodiscard]] static QList<SharedFolderRecord> parseRecords(const QString &text);

private:
    void store(const QList<SharedFolderRecord> &records);

    std::shared_ptr<PreferencesStore> m_store;
    AsyncMutex m_writeQueue;
};

} // namespace velmora
