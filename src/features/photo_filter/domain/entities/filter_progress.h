#pragma once
#include <QString>

namespace velmora {

// One progress report of a filter run; `total` is always 100.
struct FilterProgress
{
    int progress = 0;
    int total = 100;
    QString currentTask;
    QString currentFile;

    friend bool operator==(const FilterProgress &, const FilterProgress &) = default;
};

} // namespace velmora
