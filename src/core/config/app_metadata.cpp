/*
 * Records the build's version when load() runs; version() returns "0.0.0" until then, and also
 * when the build reports an empty version.
 */
#include "core/config/app_metadata.h"

#include "core/settings/build_settings.h"

namespace velmora {

void AppMetadata::load()
{
    m_version = BuildSettings::appVersion();
    m_loaded = true;
}

QString AppMetadata::version() const
{
    if (!m_loaded || m_version.isEmpty())
        return QStringLiteral("0.0.0");
    return m_version;
}

} // namespace velmora
