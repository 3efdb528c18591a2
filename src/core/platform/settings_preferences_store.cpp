/*
 * Stores each preference as two INI entries, a type tag under types/ and the value under prefs/,
 * both named by the percent-encoded UTF-8 key. Getters return nullopt unless the tag matches the
 * requested type, and values are kept as text so that they read back unchanged. Every setter and
 * remove calls sync, so the file is written before the call returns.
 */
#include "core/platform/settings_preferences_store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmora {
namespace {
// Keys may contain characters that QSettings treats as groups ("/") or escapes; one section keeps them flat.
QString k(const QString &key) { return QStringLiteral("prefs/") + QString::fromLatin1(key.toUtf8().toPercentEncoding()); }
// Example: key "a/b" becomes "types/a%2Fb", so the slash cannot start a group.
QString typeKey(const QString &key) { return QStringLiteral("types/") + QString::fromLatin1(key.toUtf8().toPercentEncoding()); }
} // namespace

SettingsPreferencesStore::SettingsPreferencesStore()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"), QStringLiteral("velmora-agent"))
{
}

SettingsPreferencesStore::SettingsPreferencesStore(const QString &filePath)
    : m_settings(filePath, QSettings::IniFormat)
{
}

std::optional<QString> SettingsPreferencesStore::getString(const QString &key) const
{
    if (m_settings.value(typeKey(key)).toString() != QLatin1String("s"))
        return std::nullopt;
    return m_settings.value(k(key)).toString();
}

std::optional<bool> SettingsPreferencesStore::getBool(const QString &key) const
{
    if (m_settings.value(typeKey(key)).toString() != QLatin1String("b"))
        return std::nullopt;
    // Only the exact text "true" reads as true; any other stored text reads as false.
    return m_settings.value(k(key)).toString() == QLatin1String("true");
}

std::optional<QStringList> SettingsPreferencesStore::getStringList(const QString &key) const
{
    if (m_settings.value(typeKey(key)).toString() != QLatin1String("l"))
        return std::nullopt;
    // Stored as a JSON array so that an empty list and a list of one empty text survive.
    const auto doc = QJsonDocument::fromJson(m_settings.value(k(key)).toString().toUtf8());
    // Text that is not a JSON array gives an empty list, not nullopt.
    QStringList out;
    for (const auto &v : doc.array())
        out.append(v.toString());
    return out;
}

void SettingsPreferencesStore::setString(const QString &key, const QString &value)
{
    m_settings.setValue(typeKey(key), QStringLiteral("s"));
    m_settings.setValue(k(key), value);
    m_settings.sync();
}

void SettingsPreferencesStore::setBool(const QString &key, bool value)
{
    m_settings.setValue(typeKey(key), QStringLiteral("b"));
    m_settings.setValue(k(key), value ? QStringLiteral("true") : QStringLiteral("false"));
    m_settings.sync();
}

void SettingsPreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    m_settings.setValue(typeKey(key), QStringLiteral("l"));
    m_settings.setValue(k(key), QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact)));
    m_settings.sync();
}

void SettingsPreferencesStore::remove(const QString &key)
{
    // Both entries are removed, so afterwards a getter of any type returns nullopt.
    m_settings.remove(typeKey(key));
    m_settings.remove(k(key));
    m_settings.sync();
}

bool SettingsPreferencesStore::contains(const QString &key) const
{
    // Only the type tag decides presence, so a value without its tag does not count.
    return m_settings.contains(typeKey(key));
}

} // namespace velmora
