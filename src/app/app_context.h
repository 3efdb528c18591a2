#pragma once
#include "app/service_container.h"
#include "core/config/app_config.h"
#include "core/config/app_metadata.h"

#include <QObject>
#include <QWindow>
#include <QStringList>

#include <memory>

namespace velmora {

class PhotoFilter;
class PreferencesStore;
class SecureStore;

// How this process was started, as far as start-up needs to know.
struct BootstrapOptions
{
    bool headless = false;
    QString executablePath;
    // Empty: the user's preferences file.
    QString preferencesFile;
    // "memory" keeps secrets in memory only (tests); otherwise the system credential store.
    QString secureStore;
};

// The state container: the observable controllers the views use, made once at start-up, with the
// object container and the process-wide configuration they were built from.
class AppContext : public QObject
{
    Q_OBJECT
public:
    AppContext();
    ~AppContext() override;

    ServiceContainer container;
    AppMetadata metadata;
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<SecureStore> secureStore;
    std::unique_ptr<AppConfig> config;

    // Controllers (the state container proper).
    std::shared_ptr<PhotoFilter> photoFilter;
};

// Runs the start-up steps in their fixed order and returns the filled context. Steps that need a
// display (window) are skipped in headless mode; window is null then.
QCoro::Task<std::unique_ptr<AppContext>> bootstrapApp(BootstrapOptions options, QWindow *window);

// Fills the object container. Only the preferences store is resolved now; the rest on first use.
QCoro::Task<void> configureDependencies(AppContext &context);

} // namespace velmora
