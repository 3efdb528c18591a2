/*
 * Accepts the configured manifest address only when it parses strictly as an https URL with a
 * host. Otherwise it builds the address from the default host.
 */
#include "core/config/agent_update_config.h"

#include "core/settings/build_settings.h"

#include <QUrl>

namespace velmora {

QString AgentUpdateConfig::manifestUrl()
{
    const QString configured = BuildSettings::manifestUrl().trimmed();
    const QUrl url(configured, QUrl::StrictMode);
    if (url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && !url.host().isEmpty())
        return configured;
    return QStringLiteral("https://") + BuildSettings::manifestDefaultHost() + QStringLiteral("/agent/latest.json");
}

} // namespace velmora
