#pragma once
#include "features/photo_filter/data/platform/command_runner.h"

#include <chrono>

namespace velmora {

// CommandRunner over QProcess: no shell, arguments passed as a list.
class ProcessCommandRunner : public CommandRunner
{
public:
    explicit ProcessCommandRunner(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    QCoro::Task<int> run(PlatformCommand command) override;

private:
    std::chrono::milliseconds m_timeout;
};

} // namespace velmora
