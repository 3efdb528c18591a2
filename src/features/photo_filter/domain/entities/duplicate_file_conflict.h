#pragma once
#include "features/photo_filter/domain/entities/duplicate_action.h"

#include <QString>

namespace velmora {

// Built when a copy's destination already exists.
struct DuplicateFileConflict
{
    QString fileName;
    QString sourcePath;
    QString destinationPath;
    DuplicateAction action = DuplicateAction::overwrite;
    bool applyToAll = false;

    friend bool operator==(const DuplicateFileConflict &, const DuplicateFileConflict &) = default;
};

} // namespace velmora
