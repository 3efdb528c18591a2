/*
 * Holds the system log and the last tunnel status in memory and announces both through signals.
 * Log additions are coalesced by a single-shot timer, while clearing and status changes emit at
 * once.
 */
#include "features/tunnel/data/datasources/cloudflared_datasource.h"

namespace velmora {

CloudflaredDatasourceImpl::CloudflaredDatasourceImpl(TimerFactory timers, QObject *parent)
    : CloudflaredDatasource(parent), m_logTimer(timers())
{
    qRegisterMetaType<velmora::TunnelStatus>();
    // When the timer fires it sends the log as it stands then, including lines added during the
    // wait.
    connect(m_logTimer.get(), &SingleShotTimer::fired, this, [this] { Q_EMIT logsChanged(m_logs); });
}

void CloudflaredDatasourceImpl::addLog(const QString &line)
{
    m_logs.append(line);
    // Trailing debounce: a burst of lines gives one copy, sent after the burst settles.
    m_logTimer->stop();
    m_logTimer->start(kLogDebounce);
}

void CloudflaredDatasourceImpl::clearLogs()
{
    m_logs.clear();
    Q_EMIT logsChanged(m_logs);
}

void CloudflaredDatasourceImpl::publish(const TunnelStatus &status)
{
    m_status = status;
    Q_EMIT statusChanged(m_status);
}

void CloudflaredDatasourceImpl::cancelPendingLogEmission()
{
    m_logTimer->stop();
}

} // namespace velmora
