#pragma once
#include <functional>

namespace velmora {

// Called on the event loop after each image that was read: (images done, images picked).
using OCRProgressCallback = std::function<void(int done, int total)>;

struct ImportFromImagesParams
{
    OCRProgressCallback onProgress;
};

} // namespace velmora
