#pragma once
#include <string>

namespace vireta {

// The shared frame buffer's path by the writers' rule, for the sample path, where an
// allocation failure must not throw: false when memory ran out, and the caller then acts as
// if the file were missing.
bool SharedFrameBufferPathNoThrow(std::wstring& path) noexcept;

}  // namespace vireta
