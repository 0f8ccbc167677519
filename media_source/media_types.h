#pragma once
#include <mfidl.h>

#include <cstdint>

namespace vireta {

// NV12 at width x height, 30 frames per second, progressive, square pixels. On success the
// caller owns the one reference in *out.
HRESULT CreateNv12MediaType(std::uint32_t width, std::uint32_t height, IMFMediaType** out);

// True when the saved quality ("video-quality.txt" under ProgramData\Vireta) is 1080p; read
// anew at each call, any failure means 720p.
bool Prefers1080p();

}  // namespace vireta
