#pragma once
#include <windows.h>

#include <cstdint>

#include "frame_buffer/shared_frame_protocol.h"
#include "media_source/frame_provider.h"
#include "media_source/test_frame_generator.h"

namespace vireta {

// The media stream's provider: the newest fresh picture of the shared frame buffer, scaled
// to the stream's size, or the test pattern when there is none. Maps the file read-only on
// demand (at most one attempt per 1000 ms while it cannot be used) and keeps it mapped.
// Called only under the stream's lock, so it has no lock of its own.
class SharedFrameProvider : public IFrameProvider {
 public:
  SharedFrameProvider() = default;
  ~SharedFrameProvider() override;
  SharedFrameProvider(const SharedFrameProvider&) = delete;
  SharedFrameProvider& operator=(const SharedFrameProvider&) = delete;

  HRESULT FillFrame(std::uint8_t* data, std::int32_t pitch, std::uint32_t bufferLength, std::uint64_t frameIndex,
                    std::uint32_t width, std::uint32_t height) override;

  bool TryReadFrame(std::uint8_t* data, std::int32_t pitch, std::uint32_t bufferLength, std::uint32_t width,
                    std::uint32_t height);
  bool EnsureMapped();
  void Close();

  // Replaces GetTickCount64 for the open-retry and freshness rules.
  void SetTickSourceForTesting(TickSource source) { tick = source; }
  // The read-only section, for tests that measure it.
  HANDLE MappingForTesting() const { return mapping; }

 private:
  static std::uint64_t SystemTick() { return GetTickCount64(); }

  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
  const std::uint8_t* view = nullptr;
  std::uint64_t lastOpenAttemptTick = 0;
  TestFrameGenerator fallback;
  TickSource tick = &SystemTick;
  SharedFrameReadState readState;  // the odd counter value a read already waited out
};

}  // namespace vireta
