/*
 * Decides whether a path may be served through the tunnel. It may be served when it lies within
 * any whitelist entry, or when the whitelist holds its root's slug.
 */
#include "features/tunnel/data/local_api/serving_rules.h"

#include "core/utils/agent_path.h"

namespace velmora {

QString ServingRules::legacySlug(const QString &folder)
{
    // Lower-cases the basename and turns everything but ASCII letters and digits into '_': "My
    // Photos-2" becomes "my_photos_2".
    QString slug = AgentPath::basename(AgentPath::normalized(folder)).toLower();
    for (QChar &c : slug) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')))
            c = QLatin1Char('_');
    }
    return slug;
}

bool ServingRules::isServable(const QString &filePath, const QString &root, const QStringList &whitelist)
{
    for (const QString &entry : whitelist) {
        if (AgentPath::isWithin(filePath, entry))
            return true;
    }
    return whitelist.contains(legacySlug(root));
}

} // namespace velmora
