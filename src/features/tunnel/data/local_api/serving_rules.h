#pragma once
#include <QString>
#include <QStringList>

namespace velmora {

// Which files may be served: those inside a whitelisted folder, or inside a watch folder whose
// legacy slug (the name older agents addressed folders by) is whitelisted.
class ServingRules
{
public:
    // "Wedding Day-2024" -> "wedding_day_2024"
    [[nodiscard]] static QString legacySlug(const QString &folder);
    [[nodiscard]] static bool isServable(const QString &filePath, const QString &root, const QStringList &whitelist);
};

} // namespace velmora
