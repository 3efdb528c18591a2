/*
 * Turns the shared-folder records text, a JSON array of objects, into a map from each record's
 * "path" to its "id". Absent, empty or unparsable text, or text that is not an array, yields an
 * empty map.
 */
#include "features/tunnel/data/local_api/shared_folder_ids.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmora {

QHash<QString, QString> SharedFolderIds::parse(const std::optional<QString> &recordsJson)
{
    QHash<QString, QString> ids;
    if (!recordsJson || recordsJson->isEmpty())
        return ids;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(recordsJson->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return ids;
    for (const QJsonValue &value : doc.array()) {
        if (!value.isObject())
            continue;
        const QJsonObject record = value.toObject();
        const QJsonValue path = record.value(QLatin1String("path"));
        const QJsonValue id = record.value(QLatin1String("id"));
        // Records whose path or id is missing or not a string are skipped. A repeated path keeps
        // the last record's id, because insert replaces.
        if (path.isString() && id.isString())
            ids.insert(path.toString(), id.toString());
    }
    return ids;
}

} // namespace velmora
