#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// What the agent was asked to do on its command line.
struct AgentOptions
{
    enum class Mode { Gui, Headless, Version, Help, Filter };
    Mode mode = Mode::Gui;
    QStringList shareFolders;     // --share DIR, repeatable
    QStringList filterArguments;  // everything after "filter"
    QString error;                // set when the line could not be understood

    static AgentOptions parse(const QStringList &arguments); // arguments without the program name
    static QString usage();
};

} // namespace velmora
