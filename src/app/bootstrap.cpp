#include "app/app_context.h"
#include "app/main_window.h"
#include "core/platform/keychain_secure_store.h"
#include "core/platform/secure_store.h"
#include "core/platform/settings_preferences_store.h"
#include "features/photo_filter/presentation/controllers/photo_filter.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"

#include <QDir>
#include <QStandardPaths>

namespace velmora {

AppContext::AppContext() = default;
AppContext::~AppContext() = default;

namespace {

std::shared_ptr<PreferencesStore> makePreferences(const BootstrapOptions &options)
{
    if (!options.preferencesFile.isEmpty())
        return std::make_shared<SettingsPreferencesStore>(options.preferencesFile);
    return std::make_shared<SettingsPreferencesStore>();
}

std::shared_ptr<SecureStore> makeSecureStore(const BootstrapOptions &options)
{
    if (options.secureStore == QLatin1String("memory"))
        return std::make_shared<MemorySecureStore>();
    return std::make_shared<KeychainSecureStore>();
}

} // namespace

QCoro::Task<std::unique_ptr<AppContext>> bootstrapApp(BootstrapOptions options, QWindow *window)
{
    auto context = std::make_unique<AppContext>();

    // 1. The toolkit is bound by the caller constructing the application object.
    // 2. Application metadata.
    context->metadata.load();
    // 3. The interface always starts in Vietnamese, whatever the system language.
    LocaleSettings::instance().setLocale(AppLocale::vi);
    // 4. The main window is shown before keys and services are ready.
    if (window && !options.headless)
        MainWindowOptions::apply(*window);
    // 5. Configuration and keys; never fails outward.
    context->preferences = makePreferences(options);
    context->secureStore = makeSecureStore(options);
    context->config = std::make_unique<AppConfig>(*context->preferences, *context->secureStore,
                                                  AppConfig::bundledAssets(options.executablePath),
                                                  options.executablePath);
    auto loading = context->config->loadFromFiles();
    co_await std::move(loading);
    // 6. Storage: the per-application data folder exists before anything writes into it.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // 7. The object container.
    auto filling = configureDependencies(*context);
    co_await std::move(filling);
    // 8. The state container's controllers.
    context->photoFilter = context->container.get<PhotoFilter>();
    // 9-10. Sign-in restoration and the tray come with their features.
    co_return context;
}

} // namespace velmora
