#pragma once
#include <cstdint>

#include "common/hresult.h"

namespace vireta {

// Writes one NV12 picture into a sample's locked buffer. Called only from the stream's
// RequestSample under the stream's lock, so implementations need no lock of their own.
class IFrameProvider {
 public:
  virtual ~IFrameProvider() = default;
  // data: top luma row; pitch: bytes per row in both planes; bufferLength: bytes from data on;
  // frameIndex: 0 for the first sample after a media type was applied.
  virtual HRESULT FillFrame(std::uint8_t* data, std::int32_t pitch, std::uint32_t bufferLength,
                            std::uint64_t frameIndex, std::uint32_t width, std::uint32_t height) = 0;
};

}  // namespace vireta
