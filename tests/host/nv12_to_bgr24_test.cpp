/*
 * Checks the NV12 to 24-bit BGR conversion in three stages. Known colours establish the arithmetic
 * on uniform 2x2 pictures; a larger picture then checks which luma and chroma bytes each pixel
 * uses, taking its expected colours from single-colour conversions. The last test covers argument
 * checking and the size of the output. The second stage therefore only means something while the
 * first one passes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "receiver/nv12_to_bgr24.h"

namespace {

using Bgr = std::array<std::uint8_t, 3>;

// A 2x2 picture of one luma value and one chroma pair.
std::vector<std::uint8_t> Uniform2x2(std::uint8_t y, std::uint8_t u, std::uint8_t v) { return {y, y, y, y, u, v}; }

// All four pixels of the picture are alike, so the first stands for the result. EXPECT is used
// because a failing ASSERT returns without a value, which does not compile in a function that
// returns one.
Bgr ConvertOne(std::uint8_t y, std::uint8_t u, std::uint8_t v) {
  const std::vector<std::uint8_t> nv12 = Uniform2x2(y, u, v);
  std::vector<std::uint8_t> bgr;
  // Six input bytes are four luma and one U/V pair. The output is 2 x 2 x 3 = 12 bytes, with no
  // row padding.
  EXPECT_EQ(S_OK, ConvertNv12ToBgr24(nv12.data(), 6, 2, 2, &bgr));
  EXPECT_EQ(12u, bgr.size());
  return {bgr[0], bgr[1], bgr[2]};
}

}  // namespace

// Chroma 128 is neutral and gives grey. The grey figures fit (298 * (Y - 16) + 128) >> 8: Y 128
// gives 33504 >> 8 = 130, and Y 255 gives 278, which is clamped to 255. Expected triples are in
// the order blue, green, red, so {0, 0, 255} is red.
TEST(Nv12ToBgr24, ValuesOfLimitedRangeBt601) {
  struct Case {
    std::uint8_t y, u, v;
    Bgr expected;
  } cases[] = {
      {16, 128, 128, {0, 0, 0}},
      {235, 128, 128, {255, 255, 255}},
      {128, 128, 128, {130, 130, 130}},
      {0, 128, 128, {0, 0, 0}},        // shifted value -19
      {255, 128, 128, {255, 255, 255}},  // shifted value 278
      {81, 90, 240, {0, 0, 255}},      // blue shifts to -1 and is clamped
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> nv12 = Uniform2x2(c.y, c.u, c.v);
    std::vector<std::uint8_t> bgr;
    ASSERT_EQ(S_OK, ConvertNv12ToBgr24(nv12.data(), 6, 2, 2, &bgr));
    ASSERT_EQ(12u, bgr.size());
    // Every pixel is checked, since all four share the one chroma pair.
    for (int pixel = 0; pixel < 4; ++pixel) {
      EXPECT_EQ(c.expected, (Bgr{bgr[pixel * 3], bgr[pixel * 3 + 1], bgr[pixel * 3 + 2]}))
          << "Y " << int(c.y) << " U " << int(c.u) << " V " << int(c.v) << " pixel " << pixel;
    }
  }
}

TEST(Nv12ToBgr24, EachBlockSharesOneChromaPair) {
  // Width differs from height so that a swapped stride shows; every pixel has its own luma and
  // every block its own pair.
  constexpr std::uint32_t width = 10, height = 6;
  std::vector<std::uint8_t> nv12(width * height * 3 / 2);
  // The largest value is 40 + 3 * 59 = 217, so nothing wraps and no two pixels share a luma value.
  for (std::uint32_t i = 0; i < width * height; ++i) nv12[i] = static_cast<std::uint8_t>(40 + 3 * i);
  // Steps by whole pairs. The 15 pairs belong to 5 x 3 blocks; U rises to 156 and V falls to 96,
  // again without wrapping.
  for (std::uint32_t i = 0; i < width * height / 2; i += 2) {
    nv12[width * height + i] = static_cast<std::uint8_t>(100 + 2 * i);      // U
    nv12[width * height + i + 1] = static_cast<std::uint8_t>(180 - 3 * i);  // V
  }
  std::vector<std::uint8_t> bgr;
  ASSERT_EQ(S_OK, ConvertNv12ToBgr24(nv12.data(), static_cast<std::uint32_t>(nv12.size()), width, height, &bgr));
  ASSERT_EQ(width * height * 3, bgr.size());
  const std::uint8_t* chroma = nv12.data() + width * height;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Two picture rows share a chroma row, which is width bytes long, and clearing the low bit
      // of x finds the U byte. For x = 3, y = 5 this is 2 * 10 + 2 = 22.
      const std::uint32_t pair = (y / 2) * width + (x & ~1u);
      const Bgr expected = ConvertOne(nv12[y * width + x], chroma[pair], chroma[pair + 1]);
      const std::size_t at = (y * width + x) * 3;
      EXPECT_EQ(expected, (Bgr{bgr[at], bgr[at + 1], bgr[at + 2]})) << "x " << x << " y " << y;
    }
  }
  // Column 3 of row 5 takes chroma row 2, bytes 2 and 3 of that row.
  const std::size_t at = (5 * width + 3) * 3;
  // Repeats one pixel with its position written out, so that a mistake in the pair formula above
  // cannot hide.
  EXPECT_EQ(ConvertOne(nv12[5 * width + 3], chroma[2 * width + 2], chroma[2 * width + 3]),
            (Bgr{bgr[at], bgr[at + 1], bgr[at + 2]}));
}

TEST(Nv12ToBgr24, ArgumentErrorsLeaveTheOutputAlone) {
  // 4 x 2 needs 12 bytes. The thirteenth lets the spare byte row pass a count of 13 that is really
  // backed by memory.
  const std::vector<std::uint8_t> picture(4 * 2 * 3 / 2 + 1, 128);  // 4x2 and one spare byte
  struct Case {
    const char* what;
    const std::uint8_t* data;
    std::uint32_t count, width, height;
    bool withOutput;
    HRESULT expected;
  } cases[] = {
      {"null input", nullptr, 12, 4, 2, true, E_INVALIDARG},
      {"null output", picture.data(), 12, 4, 2, false, E_INVALIDARG},
      {"zero width", picture.data(), 12, 0, 2, true, E_INVALIDARG},
      {"zero height", picture.data(), 12, 4, 0, true, E_INVALIDARG},
      {"odd width", picture.data(), 12, 3, 2, true, E_INVALIDARG},
      {"odd height", picture.data(), 12, 4, 3, true, E_INVALIDARG},
      {"one byte short", picture.data(), 11, 4, 2, true, E_INVALIDARG},
      // 65536 x 65536 needs 6 GiB: a 32-bit product would wrap to 0 and let it through.
      {"size beyond 32 bits", picture.data(), 0xFFFFFFFFu, 65536, 65536, true, E_INVALIDARG},
      {"exact size", picture.data(), 12, 4, 2, true, S_OK},
      {"spare byte", picture.data(), 13, 4, 2, true, S_OK},
  };
  for (const Case& c : cases) {
    // Starts with a size and content that no successful call produces here, so both an untouched
    // and a rewritten output can be recognised.
    std::vector<std::uint8_t> bgr(100, 0xAB);
    EXPECT_EQ(c.expected, ConvertNv12ToBgr24(c.data, c.count, c.width, c.height, c.withOutput ? &bgr : nullptr))
        << c.what;
    // Success must shrink the 100 bytes to 24, all 130, because Y, U and V are all 128. After an
    // error the old 100 bytes must remain.
    if (c.expected == S_OK) {
      EXPECT_EQ(std::vector<std::uint8_t>(24, 130), bgr) << c.what;  // resized to exactly 4x2x3
    } else {
      EXPECT_EQ(std::vector<std::uint8_t>(100, 0xAB), bgr) << c.what;
    }
  }
}
