/*
 * Registers every service of the application with the context's container, in layers from platform
 * handles through data sources, repositories and use cases to controllers. Only the preferences
 * store is awaited during registration; the rest are factories that call get for their own
 * dependencies when first requested, so the order of registrations here does not decide
 * construction order. Many constructors take references obtained by dereferencing container
 * results, so they depend on the container keeping those shared objects alive. bootstrapApp
 * resolving PhotoFilter is what first builds most of this graph.
 */
#include "app/app_context.h"
#include "app/dialog_pickers.h"
#include "core/media/image_variant_cache.h"
#include "core/media/prepare_thumbnails_use_case.h"
#include "core/media/thumbnail_repository_impl.h"
#include "core/media/watch_thumbnail_progress_use_case.h"
#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"
#include "features/photo_filter/data/datasources/file_local_datasource_impl.h"
#include "features/photo_filter/data/datasources/filter_local_datasource_impl.h"
#include "features/photo_filter/data/datasources/metadata_local_datasource.h"
#include "features/photo_filter/data/platform/process_command_runner.h"
#include "features/photo_filter/data/repositories/file_repository_impl.h"
#include "features/photo_filter/data/repositories/photo_filter_repository_impl.h"
#include "features/photo_filter/import/data/datasources/import_local_datasource_impl.h"
#include "features/photo_filter/import/data/repositories/import_repository_impl.h"
#include "features/photo_filter/presentation/controllers/photo_filter.h"
#include "features/shared_folders/data/datasources/shared_folder_local_datasource_impl.h"
#include "features/tunnel/data/datasources/cloudflared_datasource.h"
#include "features/tunnel/data/datasources/local_api_datasource.h"
#include "features/tunnel/data/repositories/local_server_repository_impl.h"
#include "features/tunnel/domain/usecases/get_tunnel_config_use_case.h"
#include "features/tunnel/domain/usecases/search_folders_use_case.h"
#include "features/tunnel/domain/usecases/stream_tunnel_config_use_case.h"
#include "features/tunnel/domain/usecases/update_watch_folders_use_case.h"
#include "features/tunnel/domain/usecases/update_whitelist_use_case.h"

#include <QNetworkAccessManager>

namespace velmora {

QCoro::Task<void> configureDependencies(AppContext &context)
{
    ServiceContainer &c = context.container;
    // A raw pointer is captured because the container is a member of this context, so any factory
    // run from it runs while the context exists.
    AppContext *ctx = &context;

    // Platform handles and shared services.
    std::shared_ptr<PreferencesStore> preferences = context.preferences;
    // Awaited from a named task: GCC 12 destroys a capturing lambda written inside co_await twice.
    auto resolving = c.registerPreResolved<PreferencesStore>([preferences]() -> QCoro::Task<std::shared_ptr<PreferencesStore>> {
        co_return preferences;
    });
    co_await std::move(resolving);
    // The secure store was already built by bootstrapApp; it is registered as it is, not through a
    // factory.
    c.registerInstance<SecureStore>(context.secureStore);
    // Lazy singletons are created on the first get and that one instance is handed out after.
    c.registerLazySingleton<QNetworkAccessManager>([](ServiceContainer &) { return std::make_shared<QNetworkAccessManager>(); });
    c.registerLazySingleton<ImageVariantCache>([](ServiceContainer &) { return std::make_shared<ImageVariantCache>(); });

    // Data sources.
    c.registerLazySingleton<FolderPicker>([](ServiceContainer &) { return std::make_shared<DialogFolderPicker>(); });
    c.registerLazySingleton<ImportFilePicker>([](ServiceContainer &) { return std::make_shared<DialogImportFilePicker>(); });
    c.registerLazySingleton<FileLocalDatasource>([](ServiceContainer &c) {
        // The command runner is created inside the factory, so it belongs to this single data
        // source rather than being a container service.
        return std::make_shared<FileLocalDatasourceImpl>(c.get<FolderPicker>(), std::make_shared<ProcessCommandRunner>());
    });
    c.registerLazySingleton<MetadataLocalDatasource>([](ServiceContainer &) { return std::make_shared<MetadataLocalDatasourceImpl>(); });
    c.registerLazySingleton<ImportLocalDatasource>([](ServiceContainer &c) {
        auto picker = c.get<ImportFilePicker>();
        auto network = c.get<QNetworkAccessManager>();
        // The data source borrows both; the container keeps them alive for the process.
        return std::make_shared<ImportLocalDatasourceImpl>(*picker, *network);
    });
    c.registerLazySingleton<SharedFolderLocalDatasource>([](ServiceContainer &c) {
        return std::make_shared<SharedFolderLocalDatasourceImpl>(c.get<PreferencesStore>());
    });
    c.registerLazySingleton<FilterLocalDatasource>([](ServiceContainer &c) {
        // The filter data source receives the same file data source instance the file repository
        // gets, since both come from one lazy singleton.
        return std::make_shared<FilterLocalDatasourceImpl>(c.get<FileLocalDatasource>(), c.get<MetadataLocalDatasource>());
    });
    c.registerLazySingleton<CloudflaredDatasource>([](ServiceContainer &) { return std::make_shared<CloudflaredDatasourceImpl>(); });
    // The settings are read from the context when the server is first resolved, not at
    // registration, so they see the metadata and configuration bootstrapApp loaded earlier.
    c.registerLazySingleton<LocalApiDatasource>([ctx](ServiceContainer &c) {
        auto preferences = c.get<PreferencesStore>();
        auto tunnel = c.get<CloudflaredDatasource>();
        auto cache = c.get<ImageVariantCache>();
        LocalApiSettings settings;
        // An unloaded metadata or a missing configuration gives empty values rather than failing
        // the resolution.
        settings.appVersion = ctx->metadata.isLoaded() ? ctx->metadata.version() : QString();
        settings.publicKey = ctx->config ? ctx->config->rsaPublicKey() : QString();
        settings.configLoadLog = ctx->config ? ctx->config->loadLogs() : QStringList();
        return std::make_shared<LocalApiDatasourceImpl>(*preferences, *tunnel, *cache, std::move(settings));
    });

    // Repositories.
    c.registerLazySingleton<ImportRepository>([](ServiceContainer &c) {
        return std::make_shared<ImportRepositoryImpl>(*c.get<ImportLocalDatasource>());
    });
    c.registerLazySingleton<FileRepository>([](ServiceContainer &c) { return std::make_shared<FileRepositoryImpl>(c.get<FileLocalDatasource>()); });
    c.registerLazySingleton<ThumbnailRepository>([](ServiceContainer &c) {
        return std::make_shared<ThumbnailRepositoryImpl>(*c.get<ImageVariantCache>());
    });
    c.registerLazySingleton<PhotoFilterRepository>([](ServiceContainer &c) {
        return std::make_shared<PhotoFilterRepositoryImpl>(c.get<FilterLocalDatasource>());
    });
    c.registerLazySingleton<LocalServerRepository>([](ServiceContainer &c) {
        return std::make_shared<LocalServerRepositoryImpl>(*c.get<LocalApiDatasource>());
    });

    // Use cases.
    c.registerFactory<StreamTunnelConfigUseCase>([](ServiceContainer &c) { return std::make_shared<StreamTunnelConfigUseCase>(*c.get<LocalServerRepository>()); });
    c.registerFactory<GetTunnelConfigUseCase>([](ServiceContainer &c) { return std::make_shared<GetTunnelConfigUseCase>(*c.get<LocalServerRepository>()); });
    c.registerFactory<UpdateWatchFoldersUseCase>([](ServiceContainer &c) { return std::make_shared<UpdateWatchFoldersUseCase>(*c.get<LocalServerRepository>()); });
    c.registerFactory<UpdateWhitelistUseCase>([](ServiceContainer &c) { return std::make_shared<UpdateWhitelistUseCase>(*c.get<LocalServerRepository>()); });
    c.registerLazySingleton<SearchFoldersUseCase>([](ServiceContainer &c) { return std::make_shared<SearchFoldersUseCase>(*c.get<LocalServerRepository>()); });
    c.registerFactory<PrepareThumbnailsUseCase>([](ServiceContainer &c) { return std::make_shared<PrepareThumbnailsUseCase>(*c.get<ThumbnailRepository>()); });
    c.registerFactory<WatchThumbnailProgressUseCase>([](ServiceContainer &c) { return std::make_shared<WatchThumbnailProgressUseCase>(*c.get<ThumbnailRepository>()); });

    // Controllers.
    c.registerLazySingleton<PhotoFilter>([](ServiceContainer &c) {
        // Resolving this controller pulls in the file, filter and import repositories and, through
        // them, their data sources, pickers and the network manager.
        return std::make_shared<PhotoFilter>(PhotoFilterUseCases::fromRepositories(
            c.get<FileRepository>(), c.get<PhotoFilterRepository>(), c.get<ImportRepository>()));
    });
    co_return;
}

} // namespace velmora
