#pragma once
#include <QString>

namespace velmora {

// Outside-service addresses and keys. Defaults are compiled in from the build-time settings; each can be
// replaced at run time by the environment variable of the same name (VELMORA_WEB_BASE_URL, ...) or by a
// key of that name in the settings file named by VELMORA_SETTINGS_FILE (INI, no section).
class BuildSettings
{
public:
    [[nodiscard]] static QString webBaseUrl();
    [[nodiscard]] static QString siteName();
    [[nodiscard]] static QString manifestUrl();
    [[nodiscard]] static QString manifestDefaultHost();
    [[nodiscard]] static QString tunnelDomain();
    [[nodiscard]] static QString visionEndpoint();
    [[nodiscard]] static QString visionApiKey();
    [[nodiscard]] static QString promoVelmoraUrl();
    [[nodiscard]] static QString promoTintmillUrl();
    [[nodiscard]] static QString promoKestrelwoodUrl();
    [[nodiscard]] static QString cloudflaredWindowsUrls();
    [[nodiscard]] static QString cloudflaredDownloadHost();
    [[nodiscard]] static QString appVersion();

    // Looks a setting up: environment first, then the settings file, then the compiled default.
    [[nodiscard]] static QString value(const char *name, const char *compiledDefault);
};

} // namespace velmora
