/*
 * Encodes small and large luma pictures as 24-bit BMP files in memory and inspects the resulting
 * bytes. The two readers rebuild little-endian header fields, while pixel checks index straight
 * past the 54-byte header. The grey mapping is tested both directly and through an encoded file,
 * and refused calls must leave the output as it was.
 */
#include "tool/luma_bmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The top byte is widened to unsigned before the shift, because a value of 128 or more shifted by
// 24 does not fit a signed int. The caller must make sure that four bytes exist at the offset.
std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t Read16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

TEST(LumaBmpTest, HeaderFieldsAt1280x720) {
  const std::vector<std::uint8_t> luma(1280 * 720, 16);
  std::vector<std::uint8_t> bmp;
  ASSERT_EQ(S_OK, EncodeLumaBmp(luma, 1280, 720, &bmp));
  // 1280 x 720 x 3 = 2764800 pixel bytes plus 54 header bytes. The check also guards the unchecked
  // reads below.
  ASSERT_EQ(2764854u, bmp.size());
  struct Field {
    std::size_t offset, size;
    std::uint32_t value;
  };
  // The entries follow each other without a gap from byte 0 to 54, so every header byte is
  // covered.
  const Field fields[] = {
      {0, 2, 0x4D42},      {2, 4, 2764854}, {6, 2, 0},     {8, 2, 0},     {10, 4, 54}, {14, 4, 40},
      {18, 4, 1280},       {22, 4, 720},    {26, 2, 1},    {28, 2, 24},   {30, 4, 0},  {34, 4, 2764800},
      {38, 4, 3780},       {42, 4, 3780},   {46, 4, 0},    {50, 4, 0},
  };
  for (const Field& f : fields) {
    EXPECT_EQ(f.value, f.size == 2 ? Read16(bmp, f.offset) : Read32(bmp, f.offset)) << "offset " << f.offset;
  }
  EXPECT_EQ('B', bmp[0]);
  EXPECT_EQ('M', bmp[1]);
}

TEST(LumaBmpTest, RowsAreStoredBottomUpAsThreeEqualBytes) {
  // 4 x 3 picture, each pixel its own luma value.
  const std::vector<std::uint8_t> luma = {16,  17,  18,  19,    //
                                          100, 101, 102, 103,   //
                                          200, 201, 202, 235};
  std::vector<std::uint8_t> bmp;
  ASSERT_EQ(S_OK, EncodeLumaBmp(luma, 4, 3, &bmp));
  // A row takes 4 x 3 = 12 bytes, already a multiple of the four bytes BMP rows are padded to, so
  // three rows make exactly 36.
  ASSERT_EQ(54u + 36u, bmp.size());
  EXPECT_EQ(36u, Read32(bmp, 34));
  for (std::uint32_t fileRow = 0; fileRow < 3; ++fileRow) {
    // File row 0 holds picture row 2, the bottom one.
    const std::uint32_t pictureRow = 2 - fileRow;
    for (std::uint32_t x = 0; x < 4; ++x) {
      const std::uint8_t expected = LumaToGrey(luma[pictureRow * 4 + x]);
      for (std::uint32_t channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(expected, bmp[54 + fileRow * 12 + x * 3 + channel]) << fileRow << "," << x;
      }
    }
  }
  EXPECT_EQ(255, bmp[54 + 9]);  // bottom-right pixel (235) comes first, at its column
}

TEST(LumaBmpTest, LumaMapping) {
  // Luma 16 to 235 is stretched to 0 to 255 and clamped outside. The fraction is dropped: 100
  // gives 84 * 255 / 219 = 97.8, stored as 97.
  const std::pair<int, int> cases[] = {{0, 0}, {16, 0}, {17, 1}, {100, 97}, {128, 130}, {235, 255}, {255, 255}};
  for (const auto& [luma, grey] : cases) EXPECT_EQ(grey, LumaToGrey(static_cast<std::uint8_t>(luma))) << luma;
  // And through the file: one pixel per case.
  std::vector<std::uint8_t> luma;
  for (const auto& c : cases) luma.push_back(static_cast<std::uint8_t>(c.first));
  std::vector<std::uint8_t> bmp;
  // With a single row, pixel i starts at 54 + 3 * i and row order and padding play no part.
  ASSERT_EQ(S_OK, EncodeLumaBmp(luma, 7, 1, &bmp));
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(cases[i].second, bmp[54 + 3 * i]) << cases[i].first;
}

// Each call breaks one condition. In the last one, 0x10000 x 0x10000 is 2^32, which would wrap to
// 0 in 32 bits and make even an empty luma buffer look long enough.
TEST(LumaBmpTest, RejectsShortLumaAndMissingOutput) {
  const std::vector<std::uint8_t> shortLuma(1280 * 720 - 1, 16);
  std::vector<std::uint8_t> bmp = {1, 2, 3};
  EXPECT_EQ(E_INVALIDARG, EncodeLumaBmp(shortLuma, 1280, 720, &bmp));
  EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3}), bmp);
  EXPECT_EQ(E_INVALIDARG, EncodeLumaBmp(std::vector<std::uint8_t>(12, 16), 4, 3, nullptr));
  // Sizes whose file would overflow the 32-bit size field.
  EXPECT_EQ(E_INVALIDARG, EncodeLumaBmp({}, 0x10000, 0x10000, &bmp));
}

}  // namespace
