#include "media_source/shared_frame_reader.h"

#include "frame_buffer/shared_frame_header.h"
#include "media_source/nv12_scaler.h"

namespace vireta {
namespace {

struct Destination {
  std::uint8_t* data;
  std::int32_t pitch;
  std::uint32_t width;
  std::uint32_t height;
};

void CopyIntoDestination(void* context, const std::uint8_t* frame, std::uint32_t width, std::uint32_t height) {
  const auto* destination = static_cast<const Destination*>(context);
  CopyNv12Nearest(frame, width, height, destination->data, destination->pitch, destination->width,
                  destination->height);
}

}  // namespace

bool ReadSharedFrameInto(const std::uint8_t* view, TickSource tick, SharedFrameReadState& state, std::uint8_t* data,
                         std::int32_t pitch, std::uint32_t bufferLength, std::uint32_t width, std::uint32_t height) {
  if (!IsSharedFrameFresh(view, tick) || data == nullptr || !IsSharedFrameSize(width, height) ||
      pitch < static_cast<std::int32_t>(width)) {
    return false;
  }
  const auto rows = static_cast<std::uint64_t>(std::int64_t{pitch} * height);
  if (bufferLength < rows * 3 / 2) {
    return false;
  }
  Destination destination{data, pitch, width, height};
  return ReadConsistentSharedFrame(view, SharedFrameCopy{&CopyIntoDestination, &destination}, state);
}

}  // namespace vireta
