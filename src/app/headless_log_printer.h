#pragma once
#include <QObject>
#include <QStringList>

#include <cstdio>

namespace velmora {

class CloudflaredDatasource;

// In headless mode the system log goes to stdout: each new line once, in order.
class HeadlessLogPrinter : public QObject
{
    Q_OBJECT
public:
    explicit HeadlessLogPrinter(CloudflaredDatasource &log, FILE *out = stdout, QObject *parent = nullptr);
    void onLogs(const QStringList &logs);

private:
    FILE *m_out;
    QStringList m_printed;
};

} // namespace velmora
