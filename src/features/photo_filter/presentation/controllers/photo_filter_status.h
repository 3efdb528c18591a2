#pragma once

namespace velmora {

// Phase of the photo filter's last operation.
enum class PhotoFilterStatus { initial, importing, filtering, success, failure };

} // namespace velmora
