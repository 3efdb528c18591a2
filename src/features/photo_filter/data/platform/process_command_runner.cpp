/*
 * Runs one command through QProcess and awaits start and finish without blocking the event loop.
 * It folds a start failure, a timeout and a crash into -1, and returns the real exit code
 * otherwise.
 */
#include "features/photo_filter/data/platform/process_command_runner.h"

#include <QProcess>

#include <QCoro/QCoroProcess>

#include <memory>

namespace velmora {

ProcessCommandRunner::ProcessCommandRunner(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

QCoro::Task<int> ProcessCommandRunner::run(PlatformCommand command)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Both channels are merged and sent to the null device, so a chatty tool can never fill a pipe
    // and stall.
    process->setStandardOutputFile(QProcess::nullDevice());
    const bool started = co_await qCoro(*process).start(command.program, command.arguments);
    if (!started)
        co_return -1;
    const bool finished = co_await qCoro(*process).waitForFinished(m_timeout);
    if (!finished) {
        // After a timeout the child is killed and briefly awaited, so it is reaped before the
        // process object is destroyed.
        process->kill();
        process->waitForFinished(1000);
        co_return -1;
    }
    if (process->exitStatus() != QProcess::NormalExit)
        co_return -1;
    co_return process->exitCode();
}

} // namespace velmora
