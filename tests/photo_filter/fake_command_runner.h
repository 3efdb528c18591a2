/*
 * Test command runner: each run appends the command to commands and yields exitCode, which tests
 * may change.
 */
#pragma once
#include "features/photo_filter/data/platform/command_runner.h"

#include <QList>

// Records every command instead of starting it.
class FakeCommandRunner : public velmora::CommandRunner
{
public:
    QCoro::Task<int> run(velmora::PlatformCommand command) override
    {
        commands.append(command);
        co_return exitCode;
    }

    QList<velmora::PlatformCommand> commands;
    int exitCode = 0;
};
