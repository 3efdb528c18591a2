#pragma once
#include "core/error/exceptions.h"
#include "core/platform/memory_preferences_store.h"
#include "features/shared_folders/data/models/shared_folder_record.h"

#include <QDateTime>
#include <QTest>

#include <QCoro/QCoroTask>

#include <ctime>

namespace velmora {

// Fixed local zone without daylight saving, so local times are predictable on any machine.
inline void useFixedLocalZone()
{
    qputenv("TZ", "ICT-7");
    tzset();
}

inline LocalDateTime localTime(int y, int mo, int d, int h, int mi, int s, int ms = 0, int us = 0)
{
    return LocalDateTime::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime), us);
}

// Counts record writes so tests can tell "stored" from "left alone".
class CountingPreferencesStore : public MemoryPreferencesStore
{
public:
    void setString(const QString &key, const QString &value) override
    {
        ++m_writes[key];
        MemoryPreferencesStore::setString(key, value);
    }
    [[nodiscard]] int writes(const QString &key) const { return m_writes.value(key); }

private:
    QHash<QString, int> m_writes;
};

// QCoro::waitFor never returns when the awaited task throws, so failing tasks are awaited
// through this: the error's text form, or nothing when the task succeeded.
template<typename T>
QCoro::Task<std::optional<QString>> errorOf(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        co_return errorText(e);
    }
    co_return std::nullopt;
}

inline char *toString(const SharedFolderRecord &r)
{
    const QString text = QStringLiteral("SharedFolderRecord(%1, %2, %3, %4, %5)")
                             .arg(r.id(), r.path(), r.addedAt().toIso8601(),
                                  r.paused() ? QStringLiteral("paused") : QStringLiteral("live"),
                                  r.previewPath().value_or(QStringLiteral("<none>")));
    return qstrdup(text.toUtf8().constData());
}

} // namespace velmora

Q_DECLARE_METATYPE(velmora::SharedFolderRecord)
