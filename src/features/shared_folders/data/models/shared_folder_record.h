#pragma once
#include "features/shared_folders/domain/value_objects/local_date_time.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// One shared folder as remembered in the preferences store: its five-digit ID, its path as the
// user chose it, when it was connected, whether sharing is paused, and its preview photo.
class SharedFolderRecord
{
public:
    SharedFolderRecord(QString id, QString path, LocalDateTime addedAt, bool paused = false,
                       std::optional<QString> previewPath = std::nullopt);

    [[nodiscard]] const QString &id() const { return m_id; }
    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] const LocalDateTime &addedAt() const { return m_addedAt; }
    [[nodiscard]] bool paused() const { return m_paused; }
    [[nodiscard]] const std::optional<QString> &previewPath() const { return m_previewPath; }

    // Same id, path and addedAt. A given previewPath replaces the preview; an absent one keeps
    // it; only clearPreview removes it.
    [[nodiscard]] SharedFolderRecord copyWith(std::optional<bool> paused = std::nullopt,
                                              std::optional<QString> previewPath = std::nullopt,
                                              bool clearPreview = false) const;

    // Compact JSON object with keys in the stored order: id, path, added_at, paused and, when
    // present, preview_path. QJsonObject would sort the keys, so the text is written by hand.
    [[nodiscard]] QString toJson() const;
    // Compact JSON array of the records, in list order.
    [[nodiscard]] static QString listToJson(const QList<SharedFolderRecord> &records);
    // Throws AppException when "id" or "path" is missing or not a string, or when "added_at",
    // "paused" or "preview_path" holds another JSON type than its own (null counts as missing).
    // An "added_at" text that is no ISO-8601 date-time reads as the epoch.
    [[nodiscard]] static SharedFolderRecord fromJson(const QJsonObject &object);

    friend bool operator==(const SharedFolderRecord &, const SharedFolderRecord &) = default;

private:
    QString m_id;
    QString m_path;
    LocalDateTime m_addedAt;
    bool m_paused = false;
    std::optional<QString> m_previewPath;
};

} // namespace velmora
