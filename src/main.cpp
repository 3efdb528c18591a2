#include "app/agent_runner.h"
#include "app/command_line.h"
#include "core/config/app_metadata.h"
#include "i18n/i18n_bridge.h"

#include <QApplication>
#include <QCoreApplication>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

namespace {
QStringList argumentsOf(int argc, char **argv)
{
    QStringList out;
    for (int i = 1; i < argc; ++i)
        out << QString::fromLocal8Bit(argv[i]);
    return out;
}
} // namespace

#if __has_include("app/filter_command.h")
#include "app/filter_command.h"
#define VELMORA_HAVE_FILTER_COMMAND 1
#endif

namespace {
int runFilterCommandMain(const QStringList &arguments)
{
#ifdef VELMORA_HAVE_FILTER_COMMAND
    return velmora::runFilterCommand(arguments);
#else
    Q_UNUSED(arguments);
    std::fprintf(stderr, "velmora-agent: the filter command is not built in\n");
    return 2;
#endif
}
} // namespace

int main(int argc, char **argv)
{
    using velmora::AgentOptions;
    const AgentOptions options = AgentOptions::parse(argumentsOf(argc, argv));
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "velmora-agent: %s\n\n%s", qPrintable(options.error), qPrintable(AgentOptions::usage()));
        return 2;
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("velmora-agent"));
    switch (options.mode) {
    case AgentOptions::Mode::Help:
        std::printf("%s", qPrintable(AgentOptions::usage()));
        return 0;
    case AgentOptions::Mode::Version: {
        velmora::AppMetadata metadata;
        metadata.load();
        std::printf("velmora-agent %s\n", qPrintable(metadata.version()));
        return 0;
    }
    case AgentOptions::Mode::Filter: {
        QCoreApplication app(argc, argv);
        return runFilterCommandMain(options.filterArguments);
    }
    case AgentOptions::Mode::Headless: {
        QCoreApplication app(argc, argv);
        velmora::AgentRunner runner(options, QCoreApplication::applicationFilePath());
        runner.start();
        return app.exec();
    }
    case AgentOptions::Mode::Gui:
        break;
    }
    QApplication app(argc, argv);
    velmora::I18nBridge::registerQmlSingleton("Velmora");
    velmora::AgentRunner runner(options, QCoreApplication::applicationFilePath());
    runner.start();
    return app.exec();
}
