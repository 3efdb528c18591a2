#pragma once
#include "features/photo_filter/domain/entities/duplicate_file_conflict.h"
#include "features/photo_filter/domain/entities/filter_progress.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace velmora {

// Asked when a copy's destination exists; answers with the conflict to apply.
using DuplicateFileHandler =
    std::function<QCoro::Task<DuplicateFileConflict>(QString sourcePath, DuplicateFileConflict conflict)>;
// Receives every progress report of a run, in order, on the run's thread; keep it cheap.
using FilterProgressHandler = std::function<void(const FilterProgress &progress)>;

} // namespace velmora
