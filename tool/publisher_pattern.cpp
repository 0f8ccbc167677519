/*
 * Draws one NV12 test frame: the luma rows first, then the interleaved chroma plane at half
 * height.
 */
#include "tool/publisher_pattern.h"

#include <cstring>

void FillPublisherFrame(std::uint8_t* frame, std::uint32_t frameIndex) {
  constexpr std::uint32_t width = PublisherWidth;
  const std::uint32_t bar = PublisherBarColumn(frameIndex);

  // Every row between the bands is the same, so build it once and copy it down.
  std::uint8_t* const firstMiddleRow = frame + PublisherBandRows * width;
  for (std::uint32_t x = 0; x < width; ++x) {
    // Distance to the right of the bar's first column, wrapping at the edge; adding width first
    // keeps the unsigned subtraction from going below zero. With the bar at 1272, x = 0 gives 8
    // and is inside, x = 132 gives 140 and is outside.
    const std::uint32_t distance = (x + width - bar) % width;
    firstMiddleRow[x] = distance < PublisherBarWidth ? PublisherBarLuma
                                                     : static_cast<std::uint8_t>(48 + x * 120 / width);
  }
  for (std::uint32_t y = PublisherBandRows + 1; y < PublisherHeight - PublisherBandRows; ++y) {
    std::memcpy(frame + y * width, firstMiddleRow, width);
  }
  std::memset(frame, PublisherBandLuma, PublisherBandRows * width);
  std::memset(frame + (PublisherHeight - PublisherBandRows) * width, PublisherBandLuma, PublisherBandRows * width);

  // One U and V pair serves two columns and two rows, hence 360 rows of 1280 bytes.
  std::uint8_t* const chroma = frame + width * PublisherHeight;
  for (std::uint32_t x = 0; x < width; x += 2) {
    chroma[x] = PublisherChromaU;
    chroma[x + 1] = PublisherChromaV;
  }
  for (std::uint32_t y = 1; y < PublisherHeight / 2; ++y) {
    std::memcpy(chroma + y * width, chroma, width);
  }
}
