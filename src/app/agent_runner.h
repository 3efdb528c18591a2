#pragma once
#include "app/app_context.h"
#include "app/command_line.h"

#include <QCoro/QCoroTask>

class QQuickView;

namespace velmora {

class HeadlessLogPrinter;

// Brings the agent up for the chosen mode and keeps what it built alive until the process ends.
class AgentRunner : public QObject
{
    Q_OBJECT
public:
    AgentRunner(AgentOptions options, QString executablePath);
    ~AgentRunner() override;

    // Starts asynchronously; on a start-up failure prints the error and quits with status 1.
    void start();
    [[nodiscard]] AppContext *context() const { return m_context.get(); }

private:
    QCoro::Task<void> run();
    QCoro::Task<void> startLocalServing();
    BootstrapOptions bootstrapOptions() const;

    AgentOptions m_options;
    QString m_executablePath;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<HeadlessLogPrinter> m_printer;
};

} // namespace velmora
