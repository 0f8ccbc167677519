/*
 * Paints a synthetic NV12 picture straight into the caller's buffer from the frame index, the size
 * and a time of day. FillFrameAt checks its arguments before the first write and then paints from
 * back to front: bars, neutral chroma, a dark panel, the text on it and last the moving square.
 * The order matters, as later shapes overwrite earlier ones. Panel, text and square all end in
 * FillLumaRect, which does the clipping for them.
 */
#include "media_source/test_frame_generator.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "media_source/local_time.h"

namespace vireta {

const std::uint8_t Font5x7[Font5x7Entries][8] = {
    {' ', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {':', 0x00, 0x04, 0x04, 0x00, 0x04, 0x04, 0x00},
    {'0', 0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {'1', 0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {'2', 0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {'3', 0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E},
    {'4', 0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {'5', 0x1F, 0x10, 0x10, 0x1E, 0x01, 0x01, 0x1E},
    {'6', 0x0E, 0x10, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {'7', 0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {'8', 0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {'9', 0x0E, 0x11, 0x11, 0x0F, 0x01, 0x01, 0x0E},
    {'V', 0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},
    {'I', 0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {'R', 0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},
    {'E', 0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},
    {'T', 0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},
    {'A', 0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},
};

namespace {

constexpr std::uint8_t BarLuma[8] = {0x20, 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xE0, 0x48};

std::uint8_t* RowOf(std::uint8_t* data, std::int32_t pitch, std::int64_t row) {
  return data + static_cast<std::ptrdiff_t>(row) * pitch;
}

// Positions are given for a width of 1280 and truncated after scaling: at 1920 the factor is 1.5,
// so 12 becomes 18 and 5 becomes 7.
std::int32_t Scaled(double k, double s) { return static_cast<std::int32_t>(k * s); }

const std::uint8_t* GlyphFor(char c) {
  for (const auto& entry : Font5x7) {
    if (entry[0] == static_cast<std::uint8_t>(c)) {
      return entry;
    }
  }
  // The blank entry must stay first in the table, or unknown characters would draw something.
  return Font5x7[0];
}

}  // namespace

void FillLumaRect(std::uint8_t* data, std::int32_t pitch, std::uint32_t width, std::uint32_t height, std::int32_t x,
                  std::int32_t y, std::int32_t w, std::int32_t h, std::uint8_t luma) {
  // 64-bit sums so that a far-off rectangle cannot overflow into the picture.
  const std::int64_t x0 = std::max<std::int64_t>(x, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + w, static_cast<std::int32_t>(width));
  const std::int64_t y0 = std::max<std::int64_t>(y, 0);
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{y} + h, static_cast<std::int32_t>(height));
  // Catches rectangles outside the picture and those with zero or negative size. Without it a
  // negative x1 - x0 would turn into a huge memset length.
  if (y1 <= y0 || x1 <= x0) {
    return;
  }
  for (std::int64_t r = y0; r < y1; ++r) {
    std::memset(RowOf(data, pitch, r) + x0, luma, static_cast<std::size_t>(x1 - x0));
  }
}

void DrawText5x7(std::uint8_t* data, std::int32_t pitch, std::uint32_t width, std::uint32_t height, std::int32_t x,
                 std::int32_t y, const char* text, std::int32_t cell, std::uint8_t luma) {
  // Five columns plus one empty one: with cell 12 the next character starts 72 pixels further
  // right.
  for (; *text != '\0'; ++text, x += 6 * cell) {
    const std::uint8_t* glyph = GlyphFor(*text);
    for (std::int32_t r = 0; r < 7; ++r) {
      for (std::int32_t c = 0; c < 5; ++c) {
        if (glyph[1 + r] & (1u << (4 - c))) {
          FillLumaRect(data, pitch, width, height, x + c * cell, y + r * cell, cell, cell, luma);
        }
      }
    }
  }
}

HRESULT TestFrameGenerator::FillFrame(std::uint8_t* data, std::int32_t pitch, std::uint32_t bufferLength,
                                      std::uint64_t frameIndex, std::uint32_t width, std::uint32_t height) {
  return FillFrameAt(data, pitch, bufferLength, frameIndex, width, height, CurrentLocalTimeOfDay());
}

HRESULT TestFrameGenerator::FillFrameAt(std::uint8_t* data, std::int32_t pitch, std::uint32_t bufferLength,
                                        std::uint64_t frameIndex, std::uint32_t width, std::uint32_t height,
                                        TimeOfDay time) {
  if (data == nullptr || pitch < 1) {
    return E_INVALIDARG;
  }
  if (!((width == 1280 && height == 720) || (width == 1920 && height == 1080))) {
    return MF_E_INVALIDMEDIATYPE;
  }
  // Counted with the pitch, not the width, since padding takes room too: pitch 2048 at height 1080
  // needs 3317760 bytes. The check above ruled out a pitch below 1, so the cast to unsigned keeps
  // its value.
  const std::uint64_t needed = static_cast<std::uint64_t>(pitch) * height * 3 / 2;
  if (bufferLength < needed || static_cast<std::int64_t>(pitch) < static_cast<std::int64_t>(width)) {
    return HresultFromWin32(ERROR_INSUFFICIENT_BUFFER);
  }

  // Every luma row shows the same bars: draw row 0, then replicate it.
  const std::uint64_t offset = (frameIndex * 4) % width;
  for (std::uint32_t x = 0; x < width; ++x) {
    // At width 1280 each bar is 160 pixels wide. The offset grows by 4 per frame, so the bars move
    // left and are back where they started after 320 frames.
    data[x] = BarLuma[((x + offset) % width) * 8 / width];
  }
  for (std::uint32_t r = 1; r < height; ++r) {
    std::memcpy(RowOf(data, pitch, r), data, width);
  }
  // The interleaved U and V rows follow the luma rows at the same pitch, half as many of them. 128
  // is the neutral value for both, which makes the picture grey.
  for (std::uint32_t k = 0; k < height / 2; ++k) {
    std::memset(RowOf(data, pitch, std::int64_t{height} + k), 128, width);
  }

  const double s = width / 1280.0;
  FillLumaRect(data, pitch, width, height, Scaled(54, s), Scaled(48, s), Scaled(500, s), Scaled(154, s), 24);
  const std::int32_t cell = Scaled(12, s);
  DrawText5x7(data, pitch, width, height, Scaled(82, s), Scaled(74, s), "VIRETA", cell, 235);

  // Two digits each, so the text always fits the 16 bytes.
  char clock[16] = {};
  std::snprintf(clock, sizeof clock, "%02u:%02u:%02u", static_cast<unsigned>(time.hour % 100),
                static_cast<unsigned>(time.minute % 100), static_cast<unsigned>(time.second % 100));
  DrawText5x7(data, pitch, width, height, Scaled(84, s), Scaled(160, s), clock, Scaled(5, s), 220);

  const std::int32_t q = Scaled(84, s);
  const std::uint64_t d = width - static_cast<std::uint32_t>(q);
  // A triangle wave: u runs from 0 to 2 * d - 1 and its second half is mirrored, so x stays within
  // 0 to d and the square never leaves the picture sideways. At width 1280, q is 84 and d is 1196;
  // frame 133 gives u = 1197 and x = 1195.
  const std::uint64_t u = (frameIndex * 9) % (2 * d);
  const auto x = static_cast<std::int32_t>(u <= d ? u : 2 * d - u);
  // Sinks one row every two frames and jumps back up after 60. At height 720, y runs from 560 to
  // 589, so the square ends above row 673.
  const auto y = static_cast<std::int32_t>((frameIndex / 2) % 30) + Scaled(560, s);
  FillLumaRect(data, pitch, width, height, x, y, q, q, 235);
  // The darker inner square leaves a bright frame one cell thick: 84 - 2 * 12 = 60 pixels wide at
  // 1280.
  FillLumaRect(data, pitch, width, height, x + cell, y + cell, q - 2 * cell, q - 2 * cell, 48);
  return S_OK;
}

}  // namespace vireta
