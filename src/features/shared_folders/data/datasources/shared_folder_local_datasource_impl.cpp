#include "features/shared_folders/data/datasources/shared_folder_local_datasource_impl.h"

#include "core/error/exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmora {

SharedFolderLocalDatasourceImpl::SharedFolderLocalDatasourceImpl(std::shared_ptr<PreferencesStore> store)
    : m_store(std::move(store))
{
}

QList<SharedFolderRecord> SharedFolderLocalDatasourceImpl::parseRecords(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QByteArray utf8 = text.toUtf8();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError) {
        // QJsonDocument takes only objects and arrays at the top. A lone JSON value is still
        // valid JSON and must fail as "not an array" rather than pass as unreadable text, so
        // wrap it: "[" + text + "]" is a one-element array exactly when the text is one value.
        const QJsonDocument wrapped = QJsonDocument::fromJson("[" + utf8 + "]", &error);
        if (error.error == QJsonParseError::NoError && wrapped.isArray() && wrapped.array().size() == 1)
            throw AppException(QStringLiteral("Stored shared folders are not a JSON array"));
        // Not JSON at all: nothing usable is stored, and the next write replaces it.
        return {};
    }
    if (!document.isArray())
        throw AppException(QStringLiteral("Stored shared folders are not a JSON array"));

    QList<SharedFolderRecord> records;
    const QJsonArray array = document.array();
    records.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (element.isObject())
            records.append(SharedFolderRecord::fromJson(element.toObject()));
    }
    return records;
}

QList<SharedFolderRecord> SharedFolderLocalDatasourceImpl::readAll() const
{
    return parseRecords(m_store->getString(kRecordsKey).value_or(QString()));
}

void SharedFolderLocalDatasourceImpl::store(const QList<SharedFolderRecord> &records)
{
    m_store->setString(kRecordsKey, SharedFolderRecord::listToJson(records));
}

QCoro::Task<> SharedFolderLocalDatasourceImpl::writeAll(QList<SharedFolderRecord> records)
{
    const auto guard = co_await m_writeQueue.lock();
    store(records);
}

QCoro::Task<QList<SharedFolderRecord>> SharedFolderLocalDatasourceImpl::updateRecords(RecordsChange change)
{
    const auto guard = co_await m_writeQueue.lock();
    QList<SharedFolderRecord> current = readAll();
    std::optional<QList<SharedFolderRecord>> next = co_await change(current);
    if (!next)
        co_return current;
    store(*next);
    co_return std::move(*next);
}

std::optional<QString> SharedFolderLocalDatasourceImpl::readSortOption() const
{
    return m_store->getString(kSortOptionKey);
}

QCoro::Task<> SharedFolderLocalDatasourceImpl::writeSortOption(QString name)
{
    m_store->setString(kSortOptionKey, name);
    co_return;
}

} // namespace velmora
