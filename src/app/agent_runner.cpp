/*
 * Drives the agent's start-up after the event loop begins: start() queues run(), which builds the
 * QML view unless headless, awaits bootstrapApp and keeps the returned context. In headless mode
 * run() also attaches a log printer to the tunnel data source and calls startLocalServing, which
 * merges any --share folders into the stored watch folders and whitelist before starting the
 * server. Every failure, in either method, surfaces as an exception caught in run(), which prints
 * it and exits with status 1.
 */
#include "app/agent_runner.h"

#include "app/headless_log_printer.h"
#include "core/error/exceptions.h"
#include "core/utils/agent_path.h"
#include "features/tunnel/data/datasources/cloudflared_datasource.h"
#include "features/tunnel/domain/repositories/local_server_repository.h"
#include "i18n/i18n_bridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

#include <cstdio>

namespace velmora {

AgentRunner::AgentRunner(AgentOptions options, QString executablePath)
    : m_options(std::move(options)), m_executablePath(std::move(executablePath))
{
}

AgentRunner::~AgentRunner() = default;

BootstrapOptions AgentRunner::bootstrapOptions() const
{
    BootstrapOptions o;
    o.headless = m_options.mode == AgentOptions::Mode::Headless;
    o.executablePath = m_executablePath;
    o.preferencesFile = qEnvironmentVariable("VELMORA_PREFERENCES_FILE");
    o.secureStore = qEnvironmentVariable("VELMORA_SECURE_STORE");
    return o;
}

void AgentRunner::start()
{
    // The zero-delay timer defers run() until the event loop is running, so start() returns at
    // once.
    QTimer::singleShot(0, this, [this] { run(); });
}

QCoro::Task<void> AgentRunner::run()
{
    try {
        const bool headless = m_options.mode == AgentOptions::Mode::Headless;
        if (!headless) {
            // The view is made before bootstrapping because bootstrapApp receives it as its
            // window; in headless mode m_view stays null and null is passed.
            m_view = std::make_unique<QQuickView>();
            I18nBridge::instance()->attachEngine(m_view->engine());
            m_view->setResizeMode(QQuickView::SizeRootObjectToView);
            m_view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velmora/Main.qml")));
            // Load errors are printed one per line, then thrown so the catch below reports
            // start-up failure and exits with 1.
            if (m_view->status() == QQuickView::Error) {
                for (const auto &e : m_view->errors())
                    std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
                throw AppException(QStringLiteral("the main view could not be loaded"));
            }
        }
        auto starting = bootstrapApp(bootstrapOptions(), m_view.get());
        m_context = co_await std::move(starting);
        if (headless) {
            // The printer holds the container's tunnel data source; it is kept in a member so it
            // lives as long as the runner.
            m_printer = std::make_unique<HeadlessLogPrinter>(*m_context->container.get<CloudflaredDatasource>());
            co_await startLocalServing();
        }
    } catch (...) {
        // The catch-all covers both the view and every awaited step, including the AppExceptions
        // thrown in startLocalServing.
        std::fprintf(stderr, "velmora-agent: start-up failed: %s\n", qPrintable(currentErrorText()));
        QCoreApplication::exit(1);
    }
}

QCoro::Task<void> AgentRunner::startLocalServing()
{
    // Until the tunnel controller owns this, headless runs serve at once, so the local API can be
    // driven from a shell.
    auto repository = m_context->container.get<LocalServerRepository>();
    // Without --share the stored configuration is neither read nor rewritten; the server just
    // starts.
    if (!m_options.shareFolders.isEmpty()) {
        auto reading = repository->getConfig();
        const auto config = co_await std::move(reading);
        if (config.isLeft())
            throw AppException(config.left().message());
        QStringList watch = config.right().watchFolders;
        QStringList whitelist = config.right().whitelist;
        for (const QString &dir : m_options.shareFolders) {
            const QFileInfo info(dir);
            if (!info.isDir())
                throw AppException(QStringLiteral("--share: not a folder: ") + dir);
            // Paths are made absolute and cleaned before the duplicate check, so
            // "photos/../photos" given from the same folder matches an already stored absolute
            // entry and is not appended twice.
            const QString path = QDir::cleanPath(info.absoluteFilePath());
            if (!watch.contains(path))
                watch.append(path);
            if (!whitelist.contains(path))
                whitelist.append(path);
        }
        // Watch folders are saved before the whitelist; if the first save fails the second is
        // never attempted.
        auto savingWatch = repository->updateWatchFolders(watch);
        const auto watchSaved = co_await std::move(savingWatch);
        if (watchSaved.isLeft())
            throw AppException(watchSaved.left().message());
        auto savingWhitelist = repository->updateWhitelist(whitelist);
        const auto whitelistSaved = co_await std::move(savingWhitelist);
        if (whitelistSaved.isLeft())
            throw AppException(whitelistSaved.left().message());
    }
    auto starting = repository->startServer();
    const auto port = co_await std::move(starting);
    // The port itself is not used; only a failure matters here.
    if (port.isLeft())
        throw AppException(port.left().message());
}

} // namespace velmora
