#pragma once
#include <cstdint>

namespace vireta {

// Copies a published NV12 frame (row stride == srcWidth) into a destination of
// width x height with row pitch `pitch`, nearest neighbour when the sizes differ.
// Both sizes must be 1280x720 or 1920x1080 and pitch >= width; the destination must hold
// pitch * height * 3 / 2 bytes. Row tails beyond width are left as they were.
void CopyNv12Nearest(const std::uint8_t* src, std::uint32_t srcWidth, std::uint32_t srcHeight, std::uint8_t* dst,
                     std::int32_t pitch, std::uint32_t width, std::uint32_t height);

}  // namespace vireta
