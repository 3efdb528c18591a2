#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The platform preferences store: text, boolean and text-list values by key. Reads and writes are
// cheap in-memory operations backed by a file, so callers use them directly on the event loop.
class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;
    [[nodiscard]] virtual std::optional<QString> getString(const QString &key) const = 0;
    [[nodiscard]] virtual std::optional<bool> getBool(const QString &key) const = 0;
    [[nodiscard]] virtual std::optional<QStringList> getStringList(const QString &key) const = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setBool(const QString &key, bool value) = 0;
    virtual void setStringList(const QString &key, const QStringList &value) = 0;
    virtual void remove(const QString &key) = 0;
    [[nodiscard]] virtual bool contains(const QString &key) const = 0;
};

} // namespace velmora
