/*
 * Checks the built-in NV12 test picture: scrolling bars, a bouncing square, and a dark box with a
 * caption and a clock. Picture owns a marker-filled buffer and draws into it with a fixed time of
 * day, so results do not depend on when the tests run. Helpers restate the bars and glyphs or find
 * the extent of one luma value, and the tests compare pixels with them. Argument checks, clipping
 * and padded rows are covered as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "media_source/test_frame_generator.h"

namespace {

using vireta::TestFrameGenerator;
using vireta::TimeOfDay;

// The HRESULT form of the Win32 error for a buffer that is too small. The cast is needed because
// the constant does not fit a signed 32-bit value.
constexpr HRESULT InsufficientBuffer = static_cast<HRESULT>(0x8007007Au);
// Single-digit parts make the clock prove its zero padding, "09:05:07".
constexpr TimeOfDay NineFiveSeven{9, 5, 7};
// None of the luma or chroma values expected here equals this marker, so untouched bytes can be
// told from drawn ones.
constexpr std::uint8_t Sentinel = 0xEE;

// The buffer holds height * 3 / 2 rows of pitch bytes: luma first, then half as many chroma rows.
// Row can therefore address chroma as well, while Y is meant for luma rows.
struct Picture {
  std::uint32_t width, height;
  std::int32_t pitch;
  std::vector<std::uint8_t> bytes;

  Picture(std::uint32_t w, std::uint32_t h, std::int32_t p = 0)
      : width(w), height(h), pitch(p ? p : static_cast<std::int32_t>(w)),
        bytes(static_cast<std::size_t>(pitch) * h * 3 / 2, Sentinel) {}

  HRESULT Draw(std::uint64_t frameIndex, TimeOfDay time = NineFiveSeven) {
    return TestFrameGenerator::FillFrameAt(bytes.data(), pitch, static_cast<std::uint32_t>(bytes.size()), frameIndex,
                                           width, height, time);
  }
  std::uint8_t Y(std::uint32_t x, std::uint32_t y) const { return bytes[static_cast<std::size_t>(y) * pitch + x]; }
  const std::uint8_t* Row(std::uint32_t row) const { return bytes.data() + static_cast<std::size_t>(row) * pitch; }
};

std::uint8_t BarAt(std::uint32_t x, std::uint64_t frameIndex, std::uint32_t width) {
  static constexpr std::uint8_t bars[8] = {0x20, 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xE0, 0x48};
  // Column x shows what stood at x + 4 * frame in frame 0, so the bars move left. At frame 1, x =
  // 156 gives 160 * 8 / 1280 = 1, the second bar, and x = 1276 wraps to the first.
  return bars[((x + frameIndex * 4) % width) * 8 / width];
}

// Bounding box of the pixels of one luma value in rows from `firstRow` on.
struct Box {
  // The limits start inside out, so the first match sets all four; with no match, right and bottom
  // stay -1.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box BoundsOf(const Picture& picture, std::uint8_t luma, std::uint32_t firstRow) {
  Box box;
  for (std::uint32_t y = firstRow; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      if (picture.Y(x, y) == luma) {
        box.left = std::min<int>(box.left, x);
        box.right = std::max<int>(box.right, x);
        box.top = std::min<int>(box.top, y);
        box.bottom = std::max<int>(box.bottom, y);
      }
    }
  }
  return box;
}

// Glyph rows as the camera's caption and clock must show them.
const std::uint8_t* ExpectedGlyph(char c) {
  // Digits and colon are spelled out here as an independent reference. Letters come from the font
  // table itself, so for them a test proves placement and scale, not shape.
  static constexpr std::uint8_t digits[10][7] = {
      {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
      {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E},
      {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x10, 0x1E, 0x01, 0x01, 0x1E},
      {0x0E, 0x10, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
      {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x01, 0x0E}};
  static constexpr std::uint8_t colon[7] = {0x00, 0x04, 0x04, 0x00, 0x04, 0x04, 0x00};
  if (c >= '0' && c <= '9') return digits[c - '0'];
  if (c == ':') return colon;
  // An entry starts with its character code, and the glyph rows follow.
  for (const auto& entry : vireta::Font5x7) {
    if (entry[0] == static_cast<std::uint8_t>(c)) return entry + 1;
  }
  return nullptr;
}

// Every pixel of every font cell of the text: `luma` where the glyph bit is set, else `background`.
void ExpectText(const Picture& picture, int x, int y, int cell, const char* text, std::uint8_t luma,
                std::uint8_t background) {
  // A character advances 6 cells, 5 for the glyph and 1 for the gap; the gap is not examined.
  for (int i = 0; text[i] != '\0'; ++i) {
    const std::uint8_t* glyph = ExpectedGlyph(text[i]);
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_NE(nullptr, glyph) << text[i];
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 5; ++c) {
        // Bit 4 is the leftmost column: row value 0x10 lights column 0 alone, 0x1F all five.
        const std::uint8_t want = (glyph[r] >> (4 - c)) & 1 ? luma : background;
        for (int py = 0; py < cell; ++py) {
          for (int px = 0; px < cell; ++px) {
            const int gx = x + i * 6 * cell + c * cell + px, gy = y + r * cell + py;
            ASSERT_EQ(want, picture.Y(gx, gy)) << "'" << text[i] << "' row " << r << " col " << c << " at " << gx
                                               << "," << gy;
          }
        }
      }
    }
  }
}

// The expected order is null data or a non-positive pitch, then the picture size, then the buffer.
// A pitch below the width is reported as a buffer that is too small, however long the buffer is.
TEST(TestFrameGenerator, ChecksArgumentsInOrderAndTouchesNothingOnFailure) {
  struct Case {
    const char* name;
    bool nullData;
    std::int32_t pitch;
    std::int64_t lengthDelta;  // against pitch * height * 3 / 2 of the allocated picture
    std::uint32_t width, height;
    HRESULT expected;
  };
  const Case cases[] = {
      {"null data before a wrong size", true, 1280, 0, 1280, 1080, E_INVALIDARG},
      {"pitch 0", false, 0, 0, 1280, 720, E_INVALIDARG},
      {"negative pitch", false, -1280, 0, 1280, 720, E_INVALIDARG},
      {"1280x1080", false, 1280, 0, 1280, 1080, MF_E_INVALIDMEDIATYPE},
      {"1920x720", false, 1920, 0, 1920, 720, MF_E_INVALIDMEDIATYPE},
      {"wrong size before a short buffer", false, 1280, -1000000, 640, 480, MF_E_INVALIDMEDIATYPE},
      {"one byte short", false, 1280, -1, 1280, 720, InsufficientBuffer},
      {"pitch below width, long buffer", false, 1279, 100000, 1280, 720, InsufficientBuffer},
      {"exact length", false, 1280, 0, 1280, 720, S_OK},
      {"exact length 1080p", false, 1920, 0, 1920, 1080, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Larger than the biggest picture drawn here, 1920 * 1080 * 3 / 2 bytes, so there is room
    // beyond the stated length to notice stray writes.
    std::vector<std::uint8_t> buffer(1920 * 1080 * 2, Sentinel);
    // With a pitch of 0 or less the formula gives no usable length, so the correct one for
    // 1280x720 is used and the pitch remains the only fault.
    const std::int64_t base = c.pitch > 0 ? std::int64_t{c.pitch} * c.height * 3 / 2 : 1382400;
    const auto length = static_cast<std::uint32_t>(base + c.lengthDelta);
    TestFrameGenerator generator;
    const HRESULT hr =
        generator.FillFrame(c.nullData ? nullptr : buffer.data(), c.pitch, length, 0, c.width, c.height);
    EXPECT_EQ(c.expected, hr);
    if (FAILED(hr)) {
      for (std::size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(Sentinel, buffer[i]) << i;
    }
  }
}

TEST(TestFrameGenerator, BarsScrollFourColumnsPerFrame) {
  // Row 300 is clear of the box, the caption, the clock and the square.
  for (std::uint64_t frame : {0u, 1u, 59u, 60u, 133u, 266u, 320u}) {
    SCOPED_TRACE(frame);
    Picture picture(1280, 720);
    ASSERT_EQ(S_OK, picture.Draw(frame));
    for (std::uint32_t x = 0; x < 1280; ++x) ASSERT_EQ(BarAt(x, frame, 1280), picture.Y(x, 300)) << x;
  }
  Picture frame0(1280, 720), frame1(1280, 720), frame320(1280, 720);
  ASSERT_EQ(S_OK, frame0.Draw(0));
  ASSERT_EQ(S_OK, frame1.Draw(1));
  ASSERT_EQ(S_OK, frame320.Draw(320));
  // Fixed numbers back up BarAt, which could share a mistake with the generator. Frame 320 has
  // scrolled 320 * 4 = 1280 columns, one full width, so its row equals that of frame 0.
  for (std::uint32_t x = 0; x < 160; ++x) EXPECT_EQ(0x20, frame0.Y(x, 300));
  for (std::uint32_t x = 1120; x < 1280; ++x) EXPECT_EQ(0x48, frame0.Y(x, 300));
  EXPECT_EQ(0x40, frame1.Y(156, 300));
  EXPECT_EQ(0x20, frame1.Y(155, 300));
  for (std::uint32_t x = 1276; x < 1280; ++x) EXPECT_EQ(0x20, frame1.Y(x, 300));
  EXPECT_EQ(0, std::memcmp(frame0.Row(300), frame320.Row(300), 1280));
}

TEST(TestFrameGenerator, SquareBouncesAndSteps) {
  struct Case {
    std::uint64_t frame;
    int left, top;
  };
  // The left edge moves 9 columns per frame and turns back at 1280 - 84 = 1196: frame 133 would
  // reach 1197 and is reflected to 1195. The top is 560 plus half of the frame number modulo 60,
  // so frame 59 gives 589 and frame 60 starts again at 560.
  const Case cases[] = {{0, 0, 560}, {59, 531, 589}, {60, 540, 560}, {133, 1195, 566}, {266, 2, 573}, {320, 488, 570}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    Picture picture(1280, 720);
    ASSERT_EQ(S_OK, picture.Draw(c.frame));
    // Starting at row 400 leaves out the caption, which uses the same luma of 235.
    const Box outer = BoundsOf(picture, 235, 400);
    EXPECT_EQ(c.left, outer.left);
    EXPECT_EQ(c.top, outer.top);
    // The square is 84 pixels wide with a 12-pixel ring, so the inside spans offsets 12 to 71.
    EXPECT_EQ(c.left + 83, outer.right);
    EXPECT_EQ(c.top + 83, outer.bottom);
    const Box inner = BoundsOf(picture, 48, 400);
    EXPECT_EQ(c.left + 12, inner.left);
    EXPECT_EQ(c.top + 12, inner.top);
    EXPECT_EQ(c.left + 71, inner.right);
    EXPECT_EQ(c.top + 71, inner.bottom);
  }
  // Frame 0: the ring is solid 235 and the whole inside 48; bars resume beside and below.
  Picture picture(1280, 720);
  // Bounding boxes cannot reveal holes, so one frame is examined pixel by pixel.
  ASSERT_EQ(S_OK, picture.Draw(0));
  for (std::uint32_t y = 560; y < 644; ++y) {
    for (std::uint32_t x = 0; x < 84; ++x) {
      const bool inside = x >= 12 && x < 72 && y >= 572 && y < 632;
      ASSERT_EQ(inside ? 48 : 235, picture.Y(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(0x20, picture.Y(84, 600));
  EXPECT_EQ(0x20, picture.Y(0, 559));
  EXPECT_EQ(0x20, picture.Y(0, 644));
}

TEST(TestFrameGenerator, BoxCaptionAndClockAtBothSizes) {
  struct Case {
    std::uint32_t width, height;
    int boxX, boxY, boxW, boxH, captionX, captionY, captionCell, clockX, clockY, clockCell;
  };
  // The 1080p numbers are 1.5 times those for 720p. The clock cell of 5 would be 7.5 and is cut to
  // 7.
  const Case cases[] = {{1280, 720, 54, 48, 500, 154, 82, 74, 12, 84, 160, 5},
                        {1920, 1080, 81, 72, 750, 231, 123, 111, 18, 126, 240, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Picture picture(c.width, c.height);
    ASSERT_EQ(S_OK, picture.Draw(0));
    const int right = c.boxX + c.boxW - 1, bottom = c.boxY + c.boxH - 1;
    for (auto [x, y] : {std::pair{c.boxX, c.boxY}, {right, c.boxY}, {c.boxX, bottom}, {right, bottom}}) {
      EXPECT_EQ(24, picture.Y(x, y)) << x << "," << y;
    }
    // The neighbours just outside must differ from the box's 24; without this a box that is too
    // large would pass.
    EXPECT_NE(24, picture.Y(c.boxX - 1, c.boxY));
    EXPECT_NE(24, picture.Y(right + 1, c.boxY));
    EXPECT_NE(24, picture.Y(c.boxX, c.boxY - 1));
    EXPECT_NE(24, picture.Y(c.boxX, bottom + 1));
    ExpectText(picture, c.captionX, c.captionY, c.captionCell, "VIRETA", 235, 24);
    ExpectText(picture, c.clockX, c.clockY, c.clockCell, "09:05:07", 220, 24);
  }
}

TEST(TestFrameGenerator, ClockFollowsTheTimeOfDay) {
  Picture picture(1280, 720);
  ASSERT_EQ(S_OK, picture.Draw(0, TimeOfDay{23, 59, 48}));
  ExpectText(picture, 84, 160, 5, "23:59:48", 220, 24);
}

// The font has no lower-case x. Its place still takes 6 cells of 3 pixels, so the second "1"
// starts 36 pixels after the first, and columns 28 to 45 stay blank.
TEST(TestFrameGenerator, UnknownCharacterDrawsNothingButAdvances) {
  Picture picture(1280, 720);
  std::fill(picture.bytes.begin(), picture.bytes.end(), 0);
  vireta::DrawText5x7(picture.bytes.data(), picture.pitch, 1280, 720, 10, 10, "1x1", 3, 200);
  ExpectText(picture, 10, 10, 3, "1", 200, 0);
  ExpectText(picture, 10 + 12 * 3, 10, 3, "1", 200, 0);
  for (int y = 10; y < 31; ++y) {
    for (int x = 10 + 18; x < 10 + 36; ++x) ASSERT_EQ(0, picture.Y(x, y));
  }
}

TEST(TestFrameGenerator, FillLumaRectClipsToThePicture) {
  Picture picture(1280, 720);
  std::fill(picture.bytes.begin(), picture.bytes.end(), 0);
  // Clipping leaves columns 0 to 4 of rows 715 to 719, which is 25 pixels. The next call leaves 5
  // columns of 2 rows, which is 10.
  vireta::FillLumaRect(picture.bytes.data(), picture.pitch, 1280, 720, -5, 715, 10, 100, 9);
  vireta::FillLumaRect(picture.bytes.data(), picture.pitch, 1280, 720, 1275, -3, 100, 5, 7);
  // Left edge plus width is 4000000000, beyond a signed 32-bit integer. An overflowed sum must not
  // bring the rectangle back into the picture.
  vireta::FillLumaRect(picture.bytes.data(), picture.pitch, 1280, 720, 2000000000, 0, 2000000000, 10, 5);
  std::size_t set = 0;
  for (std::uint32_t y = 0; y < 720; ++y) {
    for (std::uint32_t x = 0; x < 1280; ++x) {
      const std::uint8_t want = (x < 5 && y >= 715) ? 9 : (x >= 1275 && y < 2) ? 7 : 0;
      ASSERT_EQ(want, picture.Y(x, y)) << x << "," << y;
      set += want != 0;
    }
  }
  EXPECT_EQ(25u + 10u, set);
  // The chroma plane is never touched.
  for (std::size_t i = 1280 * 720; i < picture.bytes.size(); ++i) ASSERT_EQ(0, picture.bytes[i]);
}

TEST(TestFrameGenerator, WidePitchLeavesRowTailsAndSetsChroma) {
  Picture narrow(1920, 1080), wide(1920, 1080, 2048);
  ASSERT_EQ(3317760u, wide.bytes.size());
  ASSERT_EQ(S_OK, narrow.Draw(77));
  ASSERT_EQ(S_OK, wide.Draw(77));
  // Both pictures share frame and time, so the first 1920 bytes of each row must agree whatever
  // the pitch. The loop runs through the chroma rows too, and the padding behind each row must
  // keep the marker.
  for (std::uint32_t row = 0; row < 1080 * 3 / 2; ++row) {
    ASSERT_EQ(0, std::memcmp(narrow.Row(row), wide.Row(row), 1920)) << row;
    for (std::uint32_t x = 1920; x < 2048; ++x) ASSERT_EQ(Sentinel, wide.Row(row)[x]) << row << "," << x;
  }
  for (std::uint32_t row = 1080; row < 1620; ++row) {
    // 128 is the neutral chroma value, so the picture is grey throughout.
    for (std::uint32_t x = 0; x < 1920; ++x) ASSERT_EQ(128, wide.Row(row)[x]) << row << "," << x;
  }
}

}  // namespace
