#pragma once
#include <cstdint>

#include "frame_buffer/shared_frame_header.h"

// The publish and read protocols over a mapped view of the whole file (a sequence lock
// over a double buffer). The tick source of the freshness rule is passed in.

using TickSource = std::uint64_t (*)();

// Magic and version right (the reader's check when mapping and before every read).
bool HasSharedFrameMagic(const std::uint8_t* view);
// All five conditions: magic, version and the size rule.
bool IsSharedFrameHeaderValid(const std::uint8_t* view);
// Zeroes bytes 24 to the end and writes the header of an empty 1280x720 frame.
void ResetSharedFrameBuffer(std::uint8_t* view);

// Writer side, for arguments already checked by the caller: (width, height) is one of the
// two sizes and bytes == width * height * 3 / 2.
void PublishSharedFrame(std::uint8_t* view, const std::uint8_t* data, std::uint32_t bytes,
                        std::uint32_t width, std::uint32_t height, TickSource tick);

// Reader side, first step: the stamp is positive and at most 2000 ms old (unsigned
// difference, so a stamp in the future is stale too).
bool IsSharedFrameFresh(const std::uint8_t* view, TickSource tick);

// Copies one published frame: its first byte, width and height (stride == width).
struct SharedFrameCopy {
  void (*copy)(void* context, const std::uint8_t* frame, std::uint32_t width, std::uint32_t height);
  void* context;
};

// Reader side, the attempts: up to three tries to copy the active slot under the counter;
// a publish in progress is waited for, up to 10 ms in all. True when a copy was consistent.
bool ReadConsistentSharedFrame(const std::uint8_t* view, SharedFrameCopy copy);

// The whole read for a destination already checked: magic, freshness, then the attempts.
bool ReadSharedFrame(const std::uint8_t* view, TickSource tick, SharedFrameCopy copy);
