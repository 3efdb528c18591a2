/*
 * Reads typed values from the in-memory hash, returning nullopt when the key is absent or was
 * stored under a different type.
 */
#include "core/platform/memory_preferences_store.h"

namespace velmora {

std::optional<QString> MemoryPreferencesStore::getString(const QString &key) const
{
    const auto it = m_values.constFind(key);
    // The exact stored type must match, so a text "true" never reads back as a bool.
    if (it == m_values.cend() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

std::optional<bool> MemoryPreferencesStore::getBool(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->typeId() != QMetaType::Bool)
        return std::nullopt;
    return it->toBool();
}

std::optional<QStringList> MemoryPreferencesStore::getStringList(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->typeId() != QMetaType::QStringList)
        return std::nullopt;
    return it->toStringList();
}

} // namespace velmora
