#pragma once
#include <QStringList>

namespace velmora {

// `velmora-agent filter ...`: args are those after "filter". Returns the process exit status.
int runFilterCommand(const QStringList &args);

} // namespace velmora
