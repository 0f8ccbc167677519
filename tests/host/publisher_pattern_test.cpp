/*
 * Checks the publisher's test picture, an NV12 frame of 1280x720 with bright bands at top and
 * bottom, a moving bar and a horizontal ramp. Frame draws a picture by index, and the tests
 * compare it with a second, per-pixel statement of the rules and with fixed numbers at the edges.
 */
#include "tool/publisher_pattern.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The fill value 0xEE occurs nowhere in the expected picture, so a byte the generator skips counts
// as wrong.
std::vector<std::uint8_t> Frame(std::uint32_t index) {
  std::vector<std::uint8_t> frame(PublisherFrameBytes, 0xEE);
  FillPublisherFrame(frame.data(), index);
  return frame;
}

std::uint8_t Luma(const std::vector<std::uint8_t>& frame, std::uint32_t x, std::uint32_t y) {
  return frame[y * PublisherWidth + x];
}

// The picture's rules written out pixel by pixel, the first rule that applies winning.
std::uint8_t ExpectedLuma(std::uint32_t index, std::uint32_t x, std::uint32_t y) {
  if (y < 24 || y >= 696) return 200;
  // The remainder of a negative number is negative in C++, hence the added 1280. For index 106 the
  // bar starts at 1272, so x = 0 gives -1272, then 8, which lies inside the 140 columns.
  const std::int64_t distance = ((static_cast<std::int64_t>(x) - (12 * index) % 1280) % 1280 + 1280) % 1280;
  if (distance < 140) return 224;
  return static_cast<std::uint8_t>(48 + x * 120 / 1280);
}

TEST(PublisherPatternTest, EveryByteFollowsTheRules) {
  for (std::uint32_t index : {0u, 1u, 106u, 107u, 299u}) {
    SCOPED_TRACE(index);
    const auto frame = Frame(index);
    int wrong = 0;
    for (std::uint32_t y = 0; y < 720; ++y) {
      for (std::uint32_t x = 0; x < 1280; ++x) wrong += Luma(frame, x, y) != ExpectedLuma(index, x, y);
    }
    // Chroma follows the luma plane as interleaved pairs, the same two bytes throughout.
    // Mismatches are counted, so a broken picture gives one failure instead of up to a million.
    for (std::uint32_t i = 1280 * 720; i < PublisherFrameBytes; i += 2) {
      wrong += frame[i] != 0x5A;
      wrong += frame[i + 1] != 0xDC;
    }
    EXPECT_EQ(0, wrong);
  }
}

TEST(PublisherPatternTest, FirstFrame) {
  const auto frame = Frame(0);
  for (std::uint32_t y = 24; y <= 695; ++y) {
    EXPECT_EQ(224, Luma(frame, 0, y));
    EXPECT_EQ(224, Luma(frame, 139, y));
  }
  // The ramp uses integer division: 140 * 120 / 1280 is 13, giving 61, and column 1279 gives 48 +
  // 119 = 167.
  EXPECT_EQ(61, Luma(frame, 140, 24));
  EXPECT_EQ(167, Luma(frame, 1279, 100));
  for (std::uint32_t y : {0u, 23u, 696u, 719u}) {
    for (std::uint32_t x : {0u, 70u, 139u, 140u, 1279u}) EXPECT_EQ(200, Luma(frame, x, y)) << x << "," << y;
  }
}

TEST(PublisherPatternTest, BandsEndBetweenRows23And24And695And696) {
  const auto frame = Frame(0);
  const std::uint32_t x = 640;  // outside the bar
  EXPECT_EQ(200, Luma(frame, x, 23));
  EXPECT_EQ(48 + 640 * 120 / 1280, Luma(frame, x, 24));
  EXPECT_EQ(48 + 640 * 120 / 1280, Luma(frame, x, 695));
  EXPECT_EQ(200, Luma(frame, x, 696));
}

TEST(PublisherPatternTest, BarPositions) {
  struct Case {
    std::uint32_t index, bar;
    std::vector<std::uint32_t> inside, outside;
  };
  // The bar moves 12 columns per frame modulo 1280: 299 * 12 = 3588, less 2560, is 1028.
  const Case cases[] = {
      {0, 0, {0, 139}, {140, 1279}},
      {1, 12, {12, 151}, {11, 152}},
      {106, 1272, {1272, 1279, 0, 131}, {1271, 132}},  // wraps to the left edge
      {299, 1028, {1028, 1167}, {1027, 1168}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(c.bar, PublisherBarColumn(c.index));
    const auto frame = Frame(c.index);
    for (std::uint32_t x : c.inside) EXPECT_EQ(224, Luma(frame, x, 300)) << x;
    for (std::uint32_t x : c.outside) EXPECT_EQ(48 + x * 120 / 1280, Luma(frame, x, 300)) << x;
  }
}

}  // namespace
