#pragma once
#include <cstdint>

#include "common/hresult.h"
#include "media_source/frame_provider.h"

namespace vireta {

// Eight glyph rows per entry: the character, then rows top to bottom, bit 4 the leftmost column.
inline constexpr int Font5x7Entries = 18;
extern const std::uint8_t Font5x7[Font5x7Entries][8];

// Fills the rectangle clipped to the picture, Y plane only.
void FillLumaRect(std::uint8_t* data, std::int32_t pitch, std::uint32_t width, std::uint32_t height, std::int32_t x,
                  std::int32_t y, std::int32_t w, std::int32_t h, std::uint8_t luma);

// Draws text left to right with each font pixel a cell x cell square; unknown characters draw nothing.
void DrawText5x7(std::uint8_t* data, std::int32_t pitch, std::uint32_t width, std::uint32_t height, std::int32_t x,
                 std::int32_t y, const char* text, std::int32_t cell, std::uint8_t luma);

struct TimeOfDay {
  std::uint32_t hour;
  std::uint32_t minute;
  std::uint32_t second;
};

// The fallback picture: moving bars, a caption, the local time and a bouncing square.
// Keeps no state and touches nothing when an argument check fails.
class TestFrameGenerator : public IFrameProvider {
 public:
  ~TestFrameGenerator() override = default;
  HRESULT FillFrame(std::uint8_t* data, std::int32_t pitch, std::uint32_t bufferLength, std::uint64_t frameIndex,
                    std::uint32_t width, std::uint32_t height) override;

  // The same picture for a given time of day (FillFrame passes the local time).
  static HRESULT FillFrameAt(std::uint8_t* data, std::int32_t pitch, std::uint32_t bufferLength,
                             std::uint64_t frameIndex, std::uint32_t width, std::uint32_t height, TimeOfDay time);
};

}  // namespace vireta
