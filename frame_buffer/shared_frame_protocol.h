#pragma once
#include <cstdint>

#include "frame_buffer/shared_frame_header.h"

// The publish and read protocols over a mapped view of the whole file (a sequence lock
// over a double buffer). The tick source of the freshness rule is passed in.

using TickSource = std::uint64_t (*)();

// The longest a reader waits for a publish in progress. A publish of the largest frame is
// one copy of 3,110,400 bytes: about 0.1 ms from warm caches, 0.3 ms at 10 GB/s from memory.
// 1 ms covers a publish three times slower than that and is a thirtieth of a frame at 30 fps;
// a counter odd for longer belongs to a publish that stalled or died.
inline constexpr std::uint64_t SharedFramePublishWaitNs = 1000000;

// Magic and version right (the reader's check when mapping and before every read).
bool HasSharedFrameMagic(const std::uint8_t* view);
// All five conditions: magic, version and the size rule.
bool IsSharedFrameHeaderValid(const std::uint8_t* view);
// Zeroes bytes 24 to the end and writes the header of an empty 1280x720 frame; the counter
// stays odd until the rest is done and ends at 0.
void ResetSharedFrameBuffer(std::uint8_t* view);

// Writer side, for arguments already checked by the caller: (width, height) is one of the
// two sizes and bytes == width * height * 3 / 2. The counter goes to the next odd value
// (7 -> 9 over a dead writer's), then one more at the end.
void PublishSharedFrame(std::uint8_t* view, const std::uint8_t* data, std::uint32_t bytes,
                        std::uint32_t width, std::uint32_t height, TickSource tick);

// Called after each store of a publish or a reset, so that a test can read the file between
// any two of them.
struct SharedFrameStepHook {
  void (*afterStep)(void* context);
  void* context;
};
void PublishSharedFrameForTesting(std::uint8_t* view, const std::uint8_t* data, std::uint32_t bytes,
                                  std::uint32_t width, std::uint32_t height, TickSource tick,
                                  SharedFrameStepHook hook);
void ResetSharedFrameBufferForTesting(std::uint8_t* view, SharedFrameStepHook hook);

// Reader side, first step: the stamp is positive and at most 2000 ms old (unsigned
// difference, so a stamp in the future is stale too).
bool IsSharedFrameFresh(const std::uint8_t* view, TickSource tick);

// Copies one published frame: its first byte, width and height (stride == width).
struct SharedFrameCopy {
  void (*copy)(void* context, const std::uint8_t* frame, std::uint32_t width, std::uint32_t height);
  void* context;
};

// Nanoseconds of the steady clock: the clock of the reader's wait.
std::uint64_t SteadyClockNanoseconds();

// What one reader keeps from each read to the next. A counter that stays odd after a whole
// wait has no publish behind it (its writer died): its value is kept, so that later reads
// that find the same value do not wait for it again.
struct SharedFrameReadState {
  std::uint64_t abandonedSequence = 0;  // 0 when none: the counter is never odd there
  std::uint64_t (*clock)() = &SteadyClockNanoseconds;  // replaced in tests
};

// Reader side, the attempts: up to three tries to copy the active slot under the counter;
// a publish in progress is waited for, up to SharedFramePublishWaitNs in all, unless its
// value is the state's abandoned one. True when a copy was consistent.
bool ReadConsistentSharedFrame(const std::uint8_t* view, SharedFrameCopy copy, SharedFrameReadState& state);

// The whole read for a destination already checked: magic, freshness, then the attempts.
bool ReadSharedFrame(const std::uint8_t* view, TickSource tick, SharedFrameCopy copy, SharedFrameReadState& state);
