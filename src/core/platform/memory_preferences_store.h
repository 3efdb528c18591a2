/*
 * Declares an in-memory PreferencesStore whose setters store a QVariant of the written type and
 * whose getters check that type on the way out.
 */
#pragma once
#include "core/platform/preferences_store.h"

#include <QHash>
#include <QVariant>

namespace velmora {

// Preferences kept in memory only: for tests and for runs that must not touch the user's settings.
class MemoryPreferencesStore : public PreferencesStore
{
public:
    [[nodiscard]] std::optional<QString> getString(const QString &key) const override;
    [[nodiscard]] std::optional<bool> getBool(const QString &key) const override;
    [[nodiscard]] std::optional<QStringList> getStringList(const QString &key) const override;
    void setString(const QString &key, const QString &value) override { m_values.insert(key, value); }
    void setBool(const QString &key, bool value) override { m_values.insert(key, value); }
    void setStringList(const QString &key, const QStringList &value) override { m_values.insert(key, value); }
    // Removing an absent key does nothing.
    void remove(const QString &key) override { m_values.remove(key); }
    [[nodiscard]] bool contains(const QString &key) const override { return m_values.contains(key); }

private:
    // One value per key: writing a key again with another type replaces it, after which the old
    // type's getter returns nullopt.
    QHash<QString, QVariant> m_values;
};

} // namespace velmora
