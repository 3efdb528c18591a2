/*
 * Turns the agent's arguments into AgentOptions in one pass. A leading "filter" hands every later
 * argument to the filter mode untouched; otherwise each argument sets a mode, adds a share folder,
 * is skipped as a platform or Qt argument, or ends parsing with an error message. usage() returns
 * the fixed help text.
 */
#include "app/command_line.h"

namespace velmora {

AgentOptions AgentOptions::parse(const QStringList &arguments)
{
    AgentOptions o;
    // Only the first argument can select filter mode; "--headless filter" reports "filter" as
    // unknown.
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("filter")) {
        o.mode = Mode::Filter;
        o.filterArguments = arguments.mid(1);
        return o;
    }
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--headless")) {
            // --headless only replaces Gui, so "--version --headless" stays in Version mode.
            o.mode = o.mode == Mode::Gui ? Mode::Headless : o.mode;
        } else if (a == QLatin1String("--version") || a == QLatin1String("-v")) {
            o.mode = Mode::Version;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.mode = Mode::Help;
        } else if (a == QLatin1String("--share") || a.startsWith(QLatin1String("--share="))) {
            QString dir;
            if (a.startsWith(QLatin1String("--share=")))
                dir = a.mid(8);
            else if (i + 1 < arguments.size())
                dir = arguments.at(++i);
            // Both "--share=" and a final "--share" with no folder after it reach this error.
            if (dir.isEmpty()) {
                o.error = QStringLiteral("--share needs a folder");
                return o;
            }
            o.shareFolders.append(dir);
        } else if (a.startsWith(QLatin1String("-psn_")) || a.startsWith(QLatin1String("-platform"))
                   || a.startsWith(QLatin1String("-qmljsdebugger"))) {
            // Arguments the platform or Qt adds on its own.
            if (a == QLatin1String("-platform"))
                ++i;
        } else {
            // Parsing stops at the first unknown argument; options set before it remain in the
            // result.
            o.error = QStringLiteral("unknown argument: ") + a;
            return o;
        }
    }
    return o;
}

QString AgentOptions::usage()
{
    return QStringLiteral(
        "Usage: velmora-agent [--headless] [--share DIR]...\n"
        "       velmora-agent filter --help\n"
        "       velmora-agent --version\n\n"
        "  --headless     run without window or tray; print the system log to stdout\n"
        "  --share DIR    share DIR at start (adds it to the watch folders and the whitelist)\n"
        "  --version      print the version and exit\n");
}

} // namespace velmora
