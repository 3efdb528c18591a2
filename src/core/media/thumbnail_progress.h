#pragma once
#include <QMetaType>

namespace velmora {

// How many images of a shared folder have their variants ready, out of how many found.
struct ThumbnailProgress
{
    int ready = 0;
    int total = 0;

    friend bool operator==(const ThumbnailProgress &, const ThumbnailProgress &) = default;
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::ThumbnailProgress)
