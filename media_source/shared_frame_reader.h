#pragma once
#include <cstdint>

#include "frame_buffer/shared_frame_protocol.h"

namespace vireta {

// The read of a mapped view whose magic and version were checked: the freshness of the
// stamp, the destination checks, then up to three consistent copies of the active slot,
// scaled to the destination's size. True when a picture was copied; on false the
// destination may hold part of a copy. `state` is the reader's own, kept across reads.
bool ReadSharedFrameInto(const std::uint8_t* view, TickSource tick, SharedFrameReadState& state, std::uint8_t* data,
                         std::int32_t pitch, std::uint32_t bufferLength, std::uint32_t width, std::uint32_t height);

}  // namespace vireta
