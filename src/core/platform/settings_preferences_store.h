#pragma once
#include "core/platform/preferences_store.h"

#include <QSettings>

namespace velmora {

// Preferences in an INI file through QSettings. Values are tagged with their type so that a text
// that looks like a list or a boolean reads back as what was written.
class SettingsPreferencesStore : public PreferencesStore
{
public:
    // The user's preferences file (per-user config location).
    SettingsPreferencesStore();
    // An explicit file, for tests and for running several agents side by side.
    explicit SettingsPreferencesStore(const QString &filePath);

    [[nodiscard]] std::optional<QString> getString(const QString &key) const override;
    [[nodiscard]] std::optional<bool> getBool(const QString &key) const override;
    [[nodiscard]] std::optional<QStringList> getStringList(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void setBool(const QString &key, bool value) override;
    void setStringList(const QString &key, const QStringList &value) override;
    void remove(const QString &key) override;
    [[nodiscard]] bool contains(const QString &key) const override;
    [[nodiscard]] QString filePath() const { return m_settings.fileName(); }

private:
    mutable QSettings m_settings;
};

} // namespace velmora
