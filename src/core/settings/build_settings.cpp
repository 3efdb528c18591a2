/*
 * Resolves each build setting by name from three sources in order: the process environment, then
 * an INI file named by VELMORA_SETTINGS_FILE, then the value compiled in. Each accessor passes its
 * own variable name and compiled default to that lookup, except appVersion, which always returns
 * the compiled value.
 */
#include "core/settings/build_settings.h"

#include "build_settings_defaults.h"

#include <QSettings>

namespace velmora {

QString BuildSettings::value(const char *name, const char *compiledDefault)
{
    const QByteArray env = qgetenv(name);
    // isNull rather than isEmpty: a variable set to an empty string still wins and yields an empty
    // setting.
    if (!env.isNull())
        return QString::fromUtf8(env);
    const QString file = qEnvironmentVariable("VELMORA_SETTINGS_FILE");
    if (!file.isEmpty()) {
        const QSettings settings(file, QSettings::IniFormat);
        const QVariant v = settings.value(QString::fromLatin1(name));
        // A key missing from the file falls through to the compiled default, and a file that is
        // absent or unreadable behaves the same way.
        if (v.isValid())
            return v.toString();
    }
    return QString::fromUtf8(compiledDefault);
}

QString BuildSettings::webBaseUrl() { return value("VELMORA_WEB_BASE_URL", defaults::kWebBaseUrl); }
QString BuildSettings::siteName() { return value("VELMORA_SITE_NAME", defaults::kSiteName); }
QString BuildSettings::manifestUrl() { return value("VELMORA_MANIFEST_URL", defaults::kManifestUrl); }
QString BuildSettings::manifestDefaultHost() { return value("VELMORA_MANIFEST_DEFAULT_HOST", defaults::kManifestDefaultHost); }
QString BuildSettings::tunnelDomain() { return value("VELMORA_TUNNEL_DOMAIN", defaults::kTunnelDomain); }
QString BuildSettings::visionEndpoint() { return value("VELMORA_VISION_ENDPOINT", defaults::kVisionEndpoint); }
QString BuildSettings::visionApiKey() { return value("VELMORA_VISION_API_KEY", defaults::kVisionApiKey); }
QString BuildSettings::promoVelmoraUrl() { return value("VELMORA_PROMO_VELMORA_URL", defaults::kPromoVelmoraUrl); }
QString BuildSettings::promoTintmillUrl() { return value("VELMORA_PROMO_TINTMILL_URL", defaults::kPromoTintmillUrl); }
QString BuildSettings::promoKestrelwoodUrl() { return value("VELMORA_PROMO_KESTRELWOOD_URL", defaults::kPromoKestrelwoodUrl); }
QString BuildSettings::cloudflaredWindowsUrls() { return value("VELMORA_CLOUDFLARED_WINDOWS_URLS", defaults::kCloudflaredWindowsUrls); }
QString BuildSettings::cloudflaredDownloadHost() { return value("VELMORA_CLOUDFLARED_DOWNLOAD_HOST", defaults::kCloudflaredDownloadHost); }
QString BuildSettings::appVersion() { return QString::fromUtf8(defaults::kAppVersion); }

} // namespace velmora
