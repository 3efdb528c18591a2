#include "app/headless_log_printer.h"

#include "features/tunnel/data/datasources/cloudflared_datasource.h"

namespace velmora {

HeadlessLogPrinter::HeadlessLogPrinter(CloudflaredDatasource &log, FILE *out, QObject *parent)
    : QObject(parent), m_out(out)
{
    connect(&log, &CloudflaredDatasource::logsChanged, this, &HeadlessLogPrinter::onLogs);
}

void HeadlessLogPrinter::onLogs(const QStringList &logs)
{
    // Copies hold the whole log; print what is new since the last copy. After a clear the log
    // starts again from its first line.
    qsizetype from = m_printed.size();
    if (logs.size() < m_printed.size() || logs.mid(0, m_printed.size()) != m_printed)
        from = 0;
    for (qsizetype i = from; i < logs.size(); ++i)
        std::fprintf(m_out, "%s\n", logs.at(i).toUtf8().constData());
    std::fflush(m_out);
    m_printed = logs;
}

} // namespace velmora
