# Build-time settings. Each becomes a default in the generated build_settings_defaults.h and can be
# overridden at run time by the environment variable of the same name or by the settings file
# (see README "Settings").
set(VELMORA_WEB_BASE_URL "https://velmora.app" CACHE STRING "Web service base address (https origin)")
set(VELMORA_SITE_NAME "velmora.app" CACHE STRING "Web site name shown to the user")
set(VELMORA_MANIFEST_URL "" CACHE STRING "Update manifest address (https); empty uses the default host")
set(VELMORA_MANIFEST_DEFAULT_HOST "files.velmora.app" CACHE STRING "Host of the default update manifest")
set(VELMORA_TUNNEL_DOMAIN "trycloudflare.com" CACHE STRING "Quick-tunnel domain matched in cloudflared output")
set(VELMORA_VISION_ENDPOINT "https://vision.googleapis.com" CACHE STRING "Google Vision API base address")
set(VELMORA_VISION_API_KEY "" CACHE STRING "Google Vision API key (keep empty in committed builds)")
set(VELMORA_PROMO_VELMORA_URL "https://velmora.app" CACHE STRING "Promotional link: Velmora home page")
set(VELMORA_PROMO_TINTMILL_URL "https://tintmill.app" CACHE STRING "Promotional link: Tintmill site")
set(VELMORA_PROMO_KESTRELWOOD_URL "https://kestrelwood.store/offers" CACHE STRING "Promotional link: Kestrelwood offers")
set(VELMORA_CLOUDFLARED_WINDOWS_URLS "" CACHE STRING "Comma-separated Windows cloudflared download addresses")
set(VELMORA_CLOUDFLARED_DOWNLOAD_HOST "github.com" CACHE STRING "Host of the default cloudflared download")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings_defaults.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings_defaults.h @ONLY)
