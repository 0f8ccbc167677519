/*
 * Turns a plane of video luma into a complete BMP file in memory. EncodeLumaBmp checks the sizes,
 * writes the header fields through the byte helpers, then expands each luma byte into one pixel.
 */
#include "tool/luma_bmp.h"

#include <cstddef>

namespace {

// Low byte first whatever the host's byte order, as BMP requires: 0x1234 is stored as 34 12.
void Put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

HRESULT EncodeLumaBmp(const std::vector<std::uint8_t>& luma, std::uint32_t width, std::uint32_t height,
                      std::vector<std::uint8_t>* bmp) {
  // Widened before multiplying, so the product cannot wrap at 32 bits. 1280 x 720 gives 921,600
  // pixels, 2,764,800 image bytes and a file of 2,764,854.
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
  const std::uint64_t imageBytes = 3 * pixels;
  // Width and height go into signed fields, sizes into unsigned ones.
  if (bmp == nullptr || luma.size() < pixels || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu ||
      imageBytes + LumaBmpHeaderBytes > 0xFFFFFFFFull) {
    return E_INVALIDARG;
  }

  // The zero fill also supplies the header fields that are not written below.
  bmp->assign(static_cast<std::size_t>(LumaBmpHeaderBytes + imageBytes), 0);
  std::uint8_t* out = bmp->data();
  out[0] = 'B';
  out[1] = 'M';
  Put32(out + 2, static_cast<std::uint32_t>(LumaBmpHeaderBytes + imageBytes));
  Put32(out + 10, LumaBmpHeaderBytes);
  Put32(out + 14, 40);
  Put32(out + 18, width);
  Put32(out + 22, height);  // positive: rows stored bottom-up
  Put16(out + 26, 1);
  Put16(out + 28, 24);
  Put32(out + 34, static_cast<std::uint32_t>(imageBytes));
  Put32(out + 38, 3780);
  Put32(out + 42, 3780);

  std::uint8_t* pixel = out + LumaBmpHeaderBytes;
  // The test comes before the decrement, so y runs from height - 1 down to 0 and a height of 0
  // skips the loop.
  for (std::uint32_t y = height; y-- > 0;) {
    const std::uint8_t* row = luma.data() + static_cast<std::size_t>(y) * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t grey = LumaToGrey(row[x]);
      pixel[0] = grey;
      pixel[1] = grey;
      pixel[2] = grey;
      pixel += 3;
    }
  }
  return S_OK;
}
