#pragma once
#include "features/photo_filter/data/platform/platform_command.h"

#include <QCoro/QCoroTask>

namespace velmora {

// Runs a child process to completion without blocking the event loop.
class CommandRunner
{
public:
    virtual ~CommandRunner() = default;
    // The exit status, or -1 when the program could not be started, crashed or timed out.
    virtual QCoro::Task<int> run(PlatformCommand command) = 0;
};

} // namespace velmora
