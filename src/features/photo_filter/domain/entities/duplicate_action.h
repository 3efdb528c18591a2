#pragma once

namespace velmora {

// What to do with an existing destination file; the filter only ever overwrites.
enum class DuplicateAction { overwrite, skip, rename };

} // namespace velmora
