/*
 * Compares the NV12 nearest-neighbour scaler with a slow reference that computes each byte's
 * source position directly. Generated source frames go through both, into buffers prefilled with
 * the same marker, so whole buffers can be compared, including the bytes beyond the picture width.
 * Further tests check hand-computed positions and the layout under a wide pitch, without relying
 * on the reference.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media_source/nv12_scaler.h"

namespace {

// Prefills every destination buffer. Bytes between the picture width and the pitch must still hold
// it after scaling.
constexpr std::uint8_t Sentinel = 0xEE;

struct Size {
  std::uint32_t width, height;
};

// A published frame whose every byte differs from its neighbours in both directions.
std::vector<std::uint8_t> SourceFrame(Size size) {
  // Luma and interleaved chroma rows have the same width in bytes, so one row and column
  // calculation serves the whole frame, chroma rows simply continuing after the luma rows.
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(size.width) * size.height * 3 / 2);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const std::size_t row = i / size.width, column = i % size.width;
    // Column * 7 alone repeats every 256 columns once cut to a byte. The last term adds 3 for each
    // such block, so a read that is 256 columns off is noticed.
    frame[i] = static_cast<std::uint8_t>(row * 31 + column * 7 + (column >> 8) * 3);
  }
  return frame;
}

// The nearest-neighbour rule written out byte by byte, with a division per byte.
std::vector<std::uint8_t> Expected(const std::vector<std::uint8_t>& src, Size from, Size to, std::int32_t pitch) {
  std::vector<std::uint8_t> dst(static_cast<std::size_t>(pitch) * to.height * 3 / 2, Sentinel);
  // Capitals are source sizes, small letters destination sizes. Multiplying before dividing
  // matters: from 1280 to 1920, x = 1919 gives 1919 * 1280 / 1920 = 1279, whereas 1280 / 1920 on
  // its own would be 0.
  const std::uint64_t W = from.width, H = from.height, w = to.width, h = to.height;
  for (std::uint64_t j = 0; j < h; ++j) {
    for (std::uint64_t x = 0; x < w; ++x) dst[j * pitch + x] = src[(j * H / h) * W + x * W / w];
  }
  for (std::uint64_t k = 0; k < h / 2; ++k) {
    // Chroma has half the rows on both sides: from 720 to 1080 lines, k = 539 gives 539 * 360 /
    // 540 = 359.
    const std::uint64_t r = k * (H / 2) / (h / 2);
    for (std::uint64_t x = 0; x < w; x += 2) {
      // Clearing the low bit moves to the U byte of a pair, so U and V are not swapped. From 1280
      // to 1920, x = 2 gives 1, which becomes 0, and the pair is taken from bytes 0 and 1.
      const std::uint64_t q = (x * W / w) & ~std::uint64_t{1};
      dst[pitch * h + k * pitch + x] = src[W * H + r * W + q];
      dst[pitch * h + k * pitch + x + 1] = src[W * H + r * W + q + 1];
    }
  }
  return dst;
}

// The source is passed without a pitch, as its rows are packed. The destination must hold pitch *
// height * 3 / 2 bytes, since padding applies to chroma rows too.
std::vector<std::uint8_t> Scaled(const std::vector<std::uint8_t>& src, Size from, Size to, std::int32_t pitch) {
  std::vector<std::uint8_t> dst(static_cast<std::size_t>(pitch) * to.height * 3 / 2, Sentinel);
  vireta::CopyNv12Nearest(src.data(), from.width, from.height, dst.data(), pitch, to.width, to.height);
  return dst;
}

TEST(Nv12Scaler, EveryByteFollowsTheNearestNeighbourRule) {
  struct Case {
    Size from, to;
    std::int32_t pitch;
  };
  // Covers equal size, enlarging and shrinking, with a pitch equal to the width and with a wider
  // one.
  const Case cases[] = {
      {{1280, 720}, {1280, 720}, 1280},  {{1920, 1080}, {1920, 1080}, 1920}, {{1280, 720}, {1920, 1080}, 1920},
      {{1920, 1080}, {1280, 720}, 1280}, {{1280, 720}, {1920, 1080}, 2048},  {{1920, 1080}, {1920, 1080}, 2048},
      {{1920, 1080}, {1280, 720}, 1300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.width << " -> " << c.to.width << " pitch " << c.pitch);
    const auto src = SourceFrame(c.from);
    const auto want = Expected(src, c.from, c.to, c.pitch);
    const auto got = Scaled(src, c.from, c.to, c.pitch);
    ASSERT_EQ(want.size(), got.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      // Stops at the first difference instead of reporting up to millions. Row numbers at or above
      // the destination height are chroma rows.
      ASSERT_EQ(want[i], got[i]) << "row " << i / c.pitch << " byte " << i % c.pitch;
    }
  }
}

TEST(Nv12Scaler, NamedRowsColumnsAndPairs) {
  struct Case {
    const char* name;
    Size from, to;
    // Columns count bytes, not pixels or pairs, and chroma rows count from the start of the chroma
    // plane. For example, shrinking 1080 to 720 lines takes chroma row 359 from 359 * 540 / 360 =
    // 538.
    std::size_t dstRow, dstColumn, srcRow, srcColumn;
    bool chroma;
  };
  const Case cases[] = {
      {"luma row 1079 col 1919", {1280, 720}, {1920, 1080}, 1079, 1919, 719, 1279, false},
      {"chroma row 539 byte 1918", {1280, 720}, {1920, 1080}, 539, 1918, 359, 1278, true},
      {"chroma row 539 byte 1919", {1280, 720}, {1920, 1080}, 539, 1919, 359, 1279, true},
      {"chroma byte 3, U/V kept in pairs", {1280, 720}, {1920, 1080}, 0, 3, 0, 1, true},
      {"chroma byte 5", {1280, 720}, {1920, 1080}, 0, 5, 0, 3, true},
      {"chroma byte 6", {1280, 720}, {1920, 1080}, 0, 6, 0, 4, true},
      {"luma row 719 col 1279", {1920, 1080}, {1280, 720}, 719, 1279, 1078, 1918, false},
      {"chroma row 359 byte 1279", {1920, 1080}, {1280, 720}, 359, 1279, 538, 1917, true},
      {"chroma byte 2 (1080p source)", {1920, 1080}, {1280, 720}, 0, 2, 0, 2, true},
      {"chroma row 1 byte 5 (1080p source)", {1920, 1080}, {1280, 720}, 1, 5, 1, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto src = SourceFrame(c.from);
    const auto dst = Scaled(src, c.from, c.to, static_cast<std::int32_t>(c.to.width));
    const std::size_t dstPlane = c.chroma ? std::size_t{c.to.width} * c.to.height : 0;
    const std::size_t srcPlane = c.chroma ? std::size_t{c.from.width} * c.from.height : 0;
    EXPECT_EQ(src[srcPlane + c.srcRow * c.from.width + c.srcColumn], dst[dstPlane + c.dstRow * c.to.width + c.dstColumn]);
  }
}

TEST(Nv12Scaler, WidePitchPlacesChromaAndKeepsRowTails) {
  const auto src = SourceFrame({1280, 720});
  const auto dst = Scaled(src, {1280, 720}, {1920, 1080}, 2048);
  ASSERT_EQ(2048u * 1080 * 3 / 2, dst.size());
  // The chroma plane starts 2048 x 1080 bytes in: its first pair is the source's first pair.
  EXPECT_EQ(src[1280 * 720], dst[2048 * 1080]);
  EXPECT_EQ(src[1280 * 720 + 1], dst[2048 * 1080 + 1]);
  // 1620 rows are 1080 of luma and 540 of chroma, each with 128 bytes of tail.
  for (std::size_t row = 0; row < 1620; ++row) {
    for (std::size_t x = 1920; x < 2048; ++x) ASSERT_EQ(Sentinel, dst[row * 2048 + x]) << row;
  }
}

}  // namespace
