#pragma once
#include <windows.h>

#include <cstdint>

#include "frame_buffer/shared_frame_protocol.h"

// The writing side of the shared frame buffer: creates or opens the file, forces its
// length, maps it read-write, resets an invalid header and publishes NV12 frames.
// Used by one thread at a time. Writers in any process take turns: each publish (and each
// header check of Open) holds an exclusive lock of the file that the system drops when its
// holder's handle closes, so a writer that dies mid-publish blocks nobody.
class SharedFrameWriter {
 public:
  SharedFrameWriter() = default;
  ~SharedFrameWriter() { Close(); }
  SharedFrameWriter(const SharedFrameWriter&) = delete;
  SharedFrameWriter& operator=(const SharedFrameWriter&) = delete;

  HRESULT Open();
  HRESULT Publish(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t width, std::uint32_t height);
  void Close();

  // Replaces GetTickCount64 for the stamp; it is called inside a publish, under the lock.
  void SetTickSourceForTesting(TickSource source) { tick = source; }

 private:
  static std::uint64_t SystemTick() { return GetTickCount64(); }

  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
  std::uint8_t* view = nullptr;
  TickSource tick = &SystemTick;
};
