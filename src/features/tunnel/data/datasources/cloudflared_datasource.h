#pragma once
#include "core/platform/single_shot_timer.h"
#include "features/tunnel/domain/entities/tunnel_status.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace velmora {

// Owns the tunnel client process and the two things the whole agent shares through it: the system
// log (what the live-sharing screen shows) and the tunnel status feed. Both streams are signals, so
// a late listener sees only later emissions.
class CloudflaredDatasource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void addLog(const QString &line) = 0;
    virtual void clearLogs() = 0;
    [[nodiscard]] virtual QStringList logs() const = 0;
    [[nodiscard]] virtual TunnelStatus status() const = 0;

Q_SIGNALS:
    // A copy of the whole log, at most once per debounce period.
    void logsChanged(const QStringList &logs);
    void statusChanged(const velmora::TunnelStatus &status);
};

class CloudflaredDatasourceImpl : public CloudflaredDatasource
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLogDebounce{300};

    explicit CloudflaredDatasourceImpl(TimerFactory timers = QtSingleShotTimer::factory(), QObject *parent = nullptr);

    void addLog(const QString &line) override;
    void clearLogs() override;
    [[nodiscard]] QStringList logs() const override { return m_logs; }
    [[nodiscard]] TunnelStatus status() const override { return m_status; }

    // Makes the status current and announces it. Only the process control calls it.
    void publish(const TunnelStatus &status);
    // Drops a log copy that is waiting to be sent (used when the process is stopped).
    void cancelPendingLogEmission();

private:
    QStringList m_logs;
    TunnelStatus m_status;
    std::unique_ptr<SingleShotTimer> m_logTimer;
};

} // namespace velmora
