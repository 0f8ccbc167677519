#pragma once
#include <windows.h>

#include <cstdint>

#include "common/hresult.h"
#include "frame_buffer/shared_frame_protocol.h"

// How long a writer waits for its turn: over 60 times the longest publish (0.1 to 0.3 ms for
// 1920 x 1080), so a holder that is only descheduled for a scheduler tick still gets through,
// and less than one frame interval at 30 frames per second.
inline constexpr DWORD SharedFrameTurnWaitMs = 20;
// The result of a Publish or Open that did not get its turn in time; the file is unchanged.
inline constexpr HRESULT SharedFrameTurnTimedOut = HresultFromWin32(ERROR_TIMEOUT);

// The writing side of the shared frame buffer: creates or opens the file, forces its
// length, maps it read-write, resets an invalid header and publishes NV12 frames.
// Used by one thread at a time. Writers in any process take turns: each publish (and Open,
// from forcing the length to the header check) holds an exclusive lock of the file that the system
// drops when its holder's handle closes, so a writer that dies mid-publish blocks nobody. A
// holder that stops without dying (suspended, in a debugger) costs each other writer one wait
// of SharedFrameTurnWaitMs: after a wait ran out, the writer tries once per call and fails at
// once with SharedFrameTurnTimedOut until it gets a turn again.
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
  HRESULT MapAndCheck();

  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
  std::uint8_t* view = nullptr;
  TickSource tick = &SystemTick;
  // Set when a wait for the turn ran out, cleared by the next turn taken. Kept across Close:
  // a caller that reopens after a failed Open must not wait again on every frame.
  bool turnWaitRanOut = false;
};
