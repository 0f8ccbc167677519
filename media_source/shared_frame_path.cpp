#include "media_source/shared_frame_path.h"

#include "common/product_paths.h"

namespace vireta {

bool SharedFrameBufferPathNoThrow(std::wstring& path) noexcept {
  try {
    path = SharedFrameBufferPath();
    return true;
  } catch (...) {
    // Only the string's allocation can fail here.
    return false;
  }
}

}  // namespace vireta
