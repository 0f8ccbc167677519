/*
 * Checks the conversion of a browser frame, described by a text and stored in a slot buffer, into
 * an NV12 picture of 1280x720 or 1920x1080. Hand-worked cases cover the fit box, rotation and
 * mirroring, colours, plane bounds, result codes and reuse of the output vector. ReferenceConvert
 * then does the same job slowly, one pixel at a time, and random frames must match it byte for
 * byte. Tests that switch to the baseline kernels must switch back on every way out, because the
 * choice outlasts the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "receiver/frame_conversion.h"
#include "receiver/frame_descriptor.h"
#include "receiver/nv12_row_kernels.h"

namespace {

// The offset counts bytes from the start of the slot, the stride bytes from one row to the next.
struct Plane {
  std::uint64_t offset;
  std::uint64_t stride;
};

// Holds a descriptor in parts, so that the same values can go to the converter as text and to the
// reference as numbers. Rotation is in degrees. The picture is mirrored only when the two flips
// differ.
struct Frame {
  std::wstring format;
  std::uint32_t codedWidth, codedHeight;
  bool flipA = false;
  std::uint32_t rotation = 0;
  bool flipB = false;
  std::uint32_t displayWidth, displayHeight;
  std::vector<Plane> planes;

  // Fields are joined by colons and planes by semicolons, as in NV12:16:8:0:0:0:16:8:0,16;128,16.
  std::wstring Text() const {
    std::wstring text = format + L":" + std::to_wstring(codedWidth) + L":" + std::to_wstring(codedHeight) + L":" +
                        (flipA ? L"1" : L"0") + L":" + std::to_wstring(rotation) + L":" + (flipB ? L"1" : L"0") +
                        L":" + std::to_wstring(displayWidth) + L":" + std::to_wstring(displayHeight) + L":";
    for (std::size_t i = 0; i < planes.size(); ++i) {
      if (i > 0) text += L";";
      text += std::to_wstring(planes[i].offset) + L"," + std::to_wstring(planes[i].stride);
    }
    return text;
  }
};

// Always the full slot size: the converter takes a bare pointer and checks planes against
// SlotBufferBytes, so a shorter buffer could be read past its end.
std::vector<std::uint8_t> Slot(std::uint8_t fill = 0) { return std::vector<std::uint8_t>(SlotBufferBytes, fill); }

std::size_t Bytes(std::uint32_t width, std::uint32_t height) { return std::size_t{width} * height * 3 / 2; }

// Video-range black is 16 in luma and 128 in both chroma values. The size is checked first, since
// the iterators below rely on it.
bool IsBlack(const std::vector<std::uint8_t>& picture, std::uint32_t width, std::uint32_t height) {
  const std::size_t luma = std::size_t{width} * height;
  if (picture.size() != luma * 3 / 2) return false;
  return std::all_of(picture.begin(), picture.begin() + luma, [](std::uint8_t b) { return b == 16; }) &&
         std::all_of(picture.begin() + luma, picture.end(), [](std::uint8_t b) { return b == 128; });
}

// ---- The reference: the conversion's steps one pixel at a time, no tables, no shortcuts.

struct Box {
  std::uint64_t x, y, width, height;
};

// The largest box with the display's proportions that fits the output, compared by
// cross-multiplying to avoid fractions. For 720x1280 in 1280x720, 1280 * 1280 exceeds 720 * 720,
// so the height limits: the width is 720 * 720 / 1280 = 405, made even as 404, and x is (1280 -
// 404) / 2 = 438.
Box ReferenceBox(std::uint64_t w, std::uint64_t h, std::uint64_t dw, std::uint64_t dh) {
  std::uint64_t bw, bh;
  if (w * dh <= h * dw) {
    bw = w;
    bh = w * dh / dw;
  } else {
    bw = h * dw / dh;
    bh = h;
  }
  // Even sizes keep whole 2x2 chroma blocks inside the box. The minimum of 2 matters for extreme
  // shapes: 1x4096 gives a width of 0, by which the mapping would divide.
  bw = std::max<std::uint64_t>(bw / 2 * 2, 2);
  bh = std::max<std::uint64_t>(bh / 2 * 2, 2);
  // The margins are rounded down to even too, so the box may sit off centre: 1920 - 1082 leaves
  // 838, half is 419, and x becomes 418 with 420 columns on the right.
  return {(w - bw) / 2 / 2 * 2, (h - bh) / 2 / 2 * 2, bw, bh};
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Starts from a black picture and fills the box, luma first, then one chroma pair for each 2x2
// block. It does no bound checks, so the frame must have been accepted by the converter first.
std::vector<std::uint8_t> ReferenceConvert(const std::uint8_t* slot, const Frame& f, std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> out(Bytes(w, h));
  const std::uint64_t luma = std::uint64_t{w} * h;
  for (std::uint64_t i = 0; i < out.size(); ++i) out[i] = i < luma ? 16 : 128;
  const Box box = ReferenceBox(w, h, f.displayWidth, f.displayHeight);
  const std::uint64_t cw = f.codedWidth, ch = f.codedHeight;
  const bool quarter = f.rotation == 90 || f.rotation == 270;
  // Size of the picture after rotation. A quarter turn swaps the coded sides.
  const std::uint64_t rw = quarter ? ch : cw, rh = quarter ? cw : ch;
  const bool mirrored = f.flipA != f.flipB;
  // Goes backwards from an output pixel to the coded pixel it shows: scale into the rotated
  // picture, rounding down, then mirror, then undo the rotation. Mirroring has to come before the
  // rotation is undone, because it applies to the picture as displayed. For a 16x8 frame at 90
  // degrees, the top left (0, 0) comes from sx = 0, sy = 8 - 1 - 0 = 7.
  const auto map = [&](std::uint64_t x, std::uint64_t y, std::uint64_t* sx, std::uint64_t* sy) {
    std::uint64_t u = (x - box.x) * rw / box.width;
    const std::uint64_t v = (y - box.y) * rh / box.height;
    if (mirrored) u = rw - 1 - u;
    switch (f.rotation) {
      case 0: *sx = u, *sy = v; break;
      case 90: *sx = v, *sy = ch - 1 - u; break;
      case 180: *sx = cw - 1 - u, *sy = ch - 1 - v; break;
      default: *sx = cw - 1 - v, *sy = u; break;
    }
  };
  const bool rgb = f.format.size() == 4 && (f.format[0] == L'R' || f.format[0] == L'B');
  const bool bgr = f.format[0] == L'B';
  const auto p = [&](int i) { return slot + f.planes[i].offset; };
  const auto s = [&](int i) { return f.planes[i].stride; };
  const auto pixel = [&](std::uint64_t sx, std::uint64_t sy, int* r, int* g, int* b) {
    // Four bytes a pixel in either order; the fourth is never looked at.
    const std::uint8_t* px = p(0) + sy * s(0) + 4 * sx;
    *r = bgr ? px[2] : px[0];
    *g = px[1];
    *b = bgr ? px[0] : px[2];
  };
  for (std::uint64_t y = box.y; y < box.y + box.height; ++y) {
    for (std::uint64_t x = box.x; x < box.x + box.width; ++x) {
      std::uint64_t sx, sy;
      map(x, y, &sx, &sy);
      if (rgb) {
        int r, g, b;
        pixel(sx, sy, &r, &g, &b);
        // White gives (220 * 255 + 128) >> 8 = 219, plus 16 is 235, the top of the video range.
        out[y * w + x] = static_cast<std::uint8_t>(std::min(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16, 255));
      } else {
        out[y * w + x] = p(0)[sy * s(0) + sx];
      }
    }
  }
  // Steps by two and takes the colour at each block's top-left pixel, with no averaging. The box's
  // even position keeps these steps on block corners.
  for (std::uint64_t y = box.y; y < box.y + box.height; y += 2) {
    for (std::uint64_t x = box.x; x < box.x + box.width; x += 2) {
      std::uint64_t sx, sy;
      map(x, y, &sx, &sy);
      std::uint8_t u, v;
      if (rgb) {
        int r, g, b;
        pixel(sx, sy, &r, &g, &b);
        // The shift of a negative sum rounds down, not towards zero. For pure red, -38 * 255 + 128
        // = -9562, shifted is -38, and U is 90; rounding towards zero would give 91.
        u = static_cast<std::uint8_t>(Clamp(((112 * b - 74 * g - 38 * r + 128) >> 8) + 128, 0, 255));
        v = static_cast<std::uint8_t>(Clamp(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128, 0, 255));
      } else if (f.format == L"NV12") {
        // U and V alternate, so the column is rounded down to the U byte: sx = 5 reads bytes 4 and
        // 5 of the row.
        const std::uint8_t* pair = p(1) + (sy / 2) * s(1) + sx / 2 * 2;
        u = pair[0];
        v = pair[1];
      } else {
        // Here each chroma plane has its own bytes, half as many per row: sx = 5 reads byte 2 of
        // both.
        u = p(1)[(sy / 2) * s(1) + sx / 2];
        v = p(2)[(sy / 2) * s(2) + sx / 2];
      }
      out[luma + (y / 2) * w + x] = u;
      out[luma + (y / 2) * w + x + 1] = v;
    }
  }
  return out;
}

// ---- Fit box.

TEST(FrameConversion, FitBoxWorkedTable) {
  // Covers both limiting sides and the rounding. For 1366x768 in 1280x720 the height is 1280 * 768
  // / 1366 = 719, made even as 718; the margin of 1 rounds down to 0, so both black rows end up at
  // the bottom.
  struct Case {
    std::uint32_t w, h, dw, dh;
    FitBox box;
  } cases[] = {
      {1280, 720, 1920, 1080, {0, 0, 1280, 720}},  {1280, 720, 1280, 720, {0, 0, 1280, 720}},
      {1280, 720, 640, 480, {160, 0, 960, 720}},   {1920, 1080, 640, 480, {240, 0, 1440, 1080}},
      {1280, 720, 720, 1280, {438, 0, 404, 720}},  {1920, 1080, 1080, 1920, {656, 0, 606, 1080}},
      {1280, 720, 1366, 768, {0, 0, 1280, 718}},   {1920, 1080, 1001, 999, {418, 0, 1082, 1080}},
      {1280, 720, 1, 4096, {638, 0, 2, 720}},      {1280, 720, 4096, 1, {0, 358, 1280, 2}},
  };
  for (const Case& c : cases) {
    const FitBox box = ComputeFitBox(c.w, c.h, c.dw, c.dh);
    EXPECT_EQ(c.box.x, box.x) << c.dw << "x" << c.dh << " in " << c.w;
    EXPECT_EQ(c.box.y, box.y) << c.dw << "x" << c.dh << " in " << c.w;
    EXPECT_EQ(c.box.width, box.width) << c.dw << "x" << c.dh << " in " << c.w;
    EXPECT_EQ(c.box.height, box.height) << c.dw << "x" << c.dh << " in " << c.w;
  }
}

TEST(FrameConversion, OutsideTheBoxIsBlack) {
  // 640x480 into 1280x720: 160 black columns on either side, the picture grey.
  auto slot = Slot(77);
  const Frame f{L"NV12", 640, 480, false, 0, false, 640, 480, {{0, 640}, {640 * 480, 640}}};
  std::vector<std::uint8_t> picture;
  ASSERT_EQ(S_OK, ConvertBrowserFrame(slot.data(), f.Text(), 1280, 720, &picture));
  ASSERT_EQ(Bytes(1280, 720), picture.size());
  // Visits just the first and last rows, 0 and 719.
  for (std::uint32_t y = 0; y < 720; y += 719) {
    EXPECT_EQ(16, picture[y * 1280 + 159]);
    EXPECT_EQ(77, picture[y * 1280 + 160]);
    EXPECT_EQ(77, picture[y * 1280 + 1119]);
    EXPECT_EQ(16, picture[y * 1280 + 1120]);
  }
  // Chroma pairs start at even columns: 158 is the last pair left of the box, 160 the first inside
  // it.
  EXPECT_EQ(128, picture[1280 * 720 + 158]);
  EXPECT_EQ(77, picture[1280 * 720 + 160]);
  EXPECT_EQ(128, picture[1280 * 720 + 1120]);
}

// ---- Orientation: coded 16x8 NV12 whose luma names its pixel (1 + sy * 16 + sx).

std::uint8_t Named(std::uint32_t sx, std::uint32_t sy) { return static_cast<std::uint8_t>(1 + sy * 16 + sx); }

// The largest name is 1 + 7 * 16 + 15 = 128, so each pixel's name fits a byte. Chroma stays zero,
// since only luma is compared.
std::vector<std::uint8_t> NamedSlot() {
  auto slot = Slot();
  for (std::uint32_t sy = 0; sy < 8; ++sy)
    for (std::uint32_t sx = 0; sx < 16; ++sx) slot[sy * 16 + sx] = Named(sx, sy);
  return slot;
}

// The second row of cases repeats the first, as two flips cancel out, and the fourth repeats the
// third. Mirrored at 90 degrees, the rotated picture is 8 wide, so u = 0 becomes 7 and sy = 8 - 1
// - 7 = 0.
TEST(FrameConversion, BoxTopLeftAtEachRotationAndMirroring) {
  struct Case {
    std::uint32_t rotation;
    bool flipA, flipB;
    std::uint32_t sx, sy;  // the coded pixel that the box's top-left pixel shows
  } cases[] = {
      {0, false, false, 0, 0},   {90, false, false, 0, 7},  {180, false, false, 15, 7}, {270, false, false, 15, 0},
      {0, true, true, 0, 0},     {90, true, true, 0, 7},    {180, true, true, 15, 7},   {270, true, true, 15, 0},
      {0, false, true, 15, 0},   {90, false, true, 0, 0},   {180, false, true, 0, 7},   {270, false, true, 15, 7},
      {0, true, false, 15, 0},   {90, true, false, 0, 0},   {180, true, false, 0, 7},   {270, true, false, 15, 7},
  };
  const auto slot = NamedSlot();
  for (const Case& c : cases) {
    const bool quarter = c.rotation % 180 != 0;
    // A quarter turn swaps the display size too, so the box keeps the shape of the turned picture.
    Frame f{L"NV12", 16, 8, c.flipA, c.rotation, c.flipB, quarter ? 8u : 16u, quarter ? 16u : 8u,
            {{0, 16}, {128, 16}}};
    std::vector<std::uint8_t> picture;
    ASSERT_EQ(S_OK, ConvertBrowserFrame(slot.data(), f.Text(), 1280, 720, &picture));
    const FitBox box = ComputeFitBox(1280, 720, f.displayWidth, f.displayHeight);
    EXPECT_EQ(Named(c.sx, c.sy), picture[box.y * 1280 + box.x])
        << f.rotation << " " << f.flipA << f.flipB;
  }
}

TEST(FrameConversion, QuarterTurnOfAFourByTwoFrame) {
  auto slot = Slot();
  // Coded rows: top row 10 20 30 40, bottom row 50 60 70 80.
  const std::uint8_t luma[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  std::memcpy(slot.data(), luma, 8);
  // Turned, the picture is 2 wide and 4 high. The 8 luma bytes are followed directly by one chroma
  // row.
  const Frame f{L"NV12", 4, 2, false, 90, false, 2, 4, {{0, 4}, {8, 4}}};
  std::vector<std::uint8_t> picture;
  ASSERT_EQ(S_OK, ConvertBrowserFrame(slot.data(), f.Text(), 1280, 720, &picture));
  const FitBox box = ComputeFitBox(1280, 720, 2, 4);
  ASSERT_EQ(460u, box.x);
  // 720 * 2 / 4 = 360 columns for 2 pixels and 720 rows for 4, so each coded pixel becomes a
  // 180x180 square.
  ASSERT_EQ(360u, box.width);
  // Left half from the bottom row, right half from the top row; going down walks the row.
  EXPECT_EQ(50, picture[460]);
  EXPECT_EQ(50, picture[460 + 179]);
  EXPECT_EQ(10, picture[460 + 180]);
  EXPECT_EQ(10, picture[460 + 359]);
  // Row 719 maps to 719 * 4 / 720 = 2876 / 720, which rounds down to 3, the last coded column: 80
  // below, 40 above.
  EXPECT_EQ(80, picture[719 * 1280 + 460]);
  EXPECT_EQ(40, picture[719 * 1280 + 460 + 359]);
  EXPECT_EQ(16, picture[459]);
  EXPECT_EQ(16, picture[460 + 360]);
}

// ---- Colours.

TEST(FrameConversion, RgbColourValues) {
  // The bytes are in memory order, so 255, 0, 0 is red in the RGB formats and blue in the BGR
  // ones. The fourth byte varies to show that it has no effect.
  struct Case {
    const wchar_t* format;
    std::uint8_t bytes[4];
    std::uint8_t y, u, v;
  } cases[] = {
      {L"RGBA", {255, 255, 255, 0}, 235, 128, 128}, {L"RGBA", {0, 0, 0, 255}, 16, 128, 128},
      {L"RGBA", {255, 0, 0, 255}, 82, 90, 240},     {L"RGBA", {0, 255, 0, 255}, 144, 54, 34},
      {L"RGBA", {0, 0, 255, 255}, 41, 240, 110},    {L"RGBX", {255, 0, 0, 255}, 82, 90, 240},
      {L"BGRA", {255, 0, 0, 255}, 41, 240, 110},    {L"BGRX", {255, 0, 0, 255}, 41, 240, 110},
      {L"BGRA", {0, 0, 255, 7}, 82, 90, 240},       {L"RGBA", {128, 128, 128, 0}, 126, 128, 128},
  };
  for (const Case& c : cases) {
    auto slot = Slot();
    for (std::size_t i = 0; i < 64 * 36; ++i) std::memcpy(&slot[4 * i], c.bytes, 4);
    // 64x36 has the proportions of the output, so the box covers all of it and the checks need not
    // skip a border.
    const Frame f{c.format, 64, 36, false, 0, false, 64, 36, {{0, 256}}};
    std::vector<std::uint8_t> picture;
    ASSERT_EQ(S_OK, ConvertBrowserFrame(slot.data(), f.Text(), 1280, 720, &picture)) << c.format;
    // Every box pixel and pair, through the vector and the scalar columns alike.
    const std::size_t luma = 1280 * 720;
    EXPECT_TRUE(std::all_of(picture.begin(), picture.begin() + luma, [&](std::uint8_t b) { return b == c.y; }))
        << c.format << " " << int(c.bytes[0]);
    for (std::size_t i = luma; i < picture.size(); i += 2) {
      ASSERT_EQ(c.u, picture[i]) << c.format << " " << int(c.bytes[0]) << " at " << i;
      ASSERT_EQ(c.v, picture[i + 1]) << c.format << " " << int(c.bytes[0]) << " at " << i;
    }
  }
}

TEST(FrameConversion, ChromaComesFromEachBlocksTopLeftPixel) {
  // Column 101 is the right half of its 2x2 blocks and column 100 the left half, so only the
  // second may colour the chroma.
  for (const std::uint32_t column : {101u, 100u}) {
    auto slot = Slot(128);  // grey background, 1280x720 RGBA one to one
    for (std::uint32_t y = 0; y < 720; ++y) {
      std::uint8_t* px = &slot[(std::size_t{y} * 1280 + column) * 4];
      px[0] = 255, px[1] = 0, px[2] = 0;
    }
    const Frame f{L"RGBA", 1280, 720, false, 0, false, 1280, 720, {{0, 1280 * 4}}};
    std::vector<std::uint8_t> picture;
    ASSERT_EQ(S_OK, ConvertBrowserFrame(slot.data(), f.Text(), 1280, 720, &picture));
    EXPECT_EQ(82, picture[5 * 1280 + column]);
    // Chroma row 3 belongs to luma rows 6 and 7, and the pair at 100 to columns 100 and 101.
    const std::size_t pair = 1280 * 720 + 3 * 1280 + 100;
    EXPECT_EQ(column == 100 ? 90 : 128, picture[pair]) << column;
    EXPECT_EQ(column == 100 ? 240 : 128, picture[pair + 1]) << column;
  }
}

// The vector kernels' partial sums must never saturate: every colour, both byte orders.
TEST(FrameConversion, RgbKernelsAreExactForEveryColour) {
  // One batch holds every green and blue combination for one red value. The last buffer takes
  // pairs for every second pixel only.
  std::vector<std::uint8_t> pixels(65536 * 4), luma(65536), chroma(65536 * 2), chromaOfEven(32768 * 2);
  for (const bool baseline : {false, true}) {
    UseBaselineKernelsForTesting(baseline);
    // The baseline run steps by 15 to save time, which still includes both ends, 0 and 255.
    for (int r = 0; r < 256; r += baseline ? 15 : 1) {
      for (int i = 0; i < 65536; ++i) {
        pixels[4 * i] = static_cast<std::uint8_t>(r);
        pixels[4 * i + 1] = static_cast<std::uint8_t>(i >> 8);
        pixels[4 * i + 2] = static_cast<std::uint8_t>(i);
        // Noise in the fourth byte, which must not leak into the sums.
        pixels[4 * i + 3] = static_cast<std::uint8_t>(i * 7);
      }
      for (const RgbLayout layout : {RgbLayout::Rgb, RgbLayout::Bgr}) {
        RgbToLuma(luma.data(), pixels.data(), 65536, layout);
        RgbToChroma(chroma.data(), pixels.data(), 4, 65536, layout);
        // A step of 8 bytes skips every other pixel. Result j belongs to pixel 2j, so its pair
        // sits at chromaOfEven[2j], which is index i for an even i in the check below.
        RgbToChroma(chromaOfEven.data(), pixels.data(), 8, 32768, layout);
        for (int i = 0; i < 65536; ++i) {
          const int first = pixels[4 * i], g = pixels[4 * i + 1], third = pixels[4 * i + 2];
          const int red = layout == RgbLayout::Rgb ? first : third, blue = layout == RgbLayout::Rgb ? third : first;
          // No clamping is needed: luma stays within 16 to 235 and chroma within 16 to 240.
          const int y = ((66 * red + 129 * g + 25 * blue + 128) >> 8) + 16;
          const int u = ((112 * blue - 74 * g - 38 * red + 128) >> 8) + 128;
          const int v = ((112 * red - 94 * g - 18 * blue + 128) >> 8) + 128;
          const bool even = i % 2 == 0;
          if (luma[i] != y || chroma[2 * i] != u || chroma[2 * i + 1] != v ||
              (even && (chromaOfEven[i] != u || chromaOfEven[i + 1] != v))) {
            // FAIL returns from the test at once, so the usual kernels have to be restored before
            // it.
            UseBaselineKernelsForTesting(false);
            FAIL() << "colour " << red << "," << g << "," << blue << (baseline ? " baseline" : "") << ": Y "
                   << int(luma[i]) << " U " << int(chroma[2 * i]) << " V " << int(chroma[2 * i + 1]) << ", expected "
                   << y << " " << u << " " << v;
          }
        }
      }
    }
  }
  UseBaselineKernelsForTesting(false);
}

// ---- Bounds, formats and results.

TEST(FrameConversion, PlanesMustLieWhollyInsideTheSlot) {
  const auto slot = Slot(200);
  // The largest 64-bit value, as a stride that makes a careless end-of-plane product wrap around
  // to a small number.
  const std::uint64_t all = ~std::uint64_t{0};
  // A plane ends after (rows - 1) * stride plus one row of pixels. With stride 7681 that is 1079 *
  // 7681 + 7680 = 8295479, past the slot's 8294400. Four chroma rows of 16 bytes fit exactly at
  // SlotBufferBytes - 64 and run one byte over at - 63. A plane of one row never uses its stride,
  // so even the largest is accepted there.
  struct Case {
    Frame frame;
    std::uint32_t w, h;
    HRESULT result;
  } cases[] = {
      {{L"RGBA", 1920, 1080, false, 0, false, 1920, 1080, {{0, 7680}}}, 1920, 1080, S_OK},  // ends at 8,294,400
      {{L"RGBA", 1920, 1080, false, 0, false, 1920, 1080, {{4, 7680}}}, 1920, 1080, E_INVALIDARG},
      {{L"BGRX", 1920, 1080, false, 0, false, 1920, 1080, {{0, 7681}}}, 1280, 720, E_INVALIDARG},
      {{L"NV12", 16, 8, false, 0, false, 16, 8, {{0, 16}, {128, all}}}, 1280, 720, E_INVALIDARG},
      {{L"NV12", 16, 2, false, 0, false, 16, 8, {{0, 16}, {128, all}}}, 1280, 720, S_OK},  // one chroma row
      {{L"NV12", 16, 2, false, 0, false, 16, 8, {{0, all}, {128, 16}}}, 1280, 720, E_INVALIDARG},
      {{L"NV12", 16, 8, false, 0, false, 16, 8, {{0, 16}, {SlotBufferBytes - 64, 16}}}, 1280, 720, S_OK},
      {{L"NV12", 16, 8, false, 0, false, 16, 8, {{0, 16}, {SlotBufferBytes - 63, 16}}}, 1280, 720, E_INVALIDARG},
      {{L"I420", 16, 8, false, 0, false, 16, 8, {{0, 16}, {128, 8}, {SlotBufferBytes - 32, 8}}}, 1280, 720, S_OK},
      {{L"I420", 16, 8, false, 0, false, 16, 8, {{0, 16}, {128, 8}, {SlotBufferBytes - 31, 8}}}, 1280, 720,
       E_INVALIDARG},
      {{L"I420A", 16, 8, false, 0, false, 16, 8, {{0, 16}, {SlotBufferBytes - 31, 8}, {128, 8}}}, 1280, 720,
       E_INVALIDARG},
      // An unknown format or too few planes skip the bound check.
      {{L"YUY2", 16, 8, false, 0, false, 16, 8, {{8294000, all}}}, 1280, 720, MF_E_INVALIDMEDIATYPE},
      {{L"I420", 16, 8, false, 0, false, 16, 8, {{8294000, all}, {0, all}}}, 1280, 720, MF_E_INVALIDMEDIATYPE},
  };
  for (const Case& c : cases) {
    // Five bytes of 9 match no real picture, so any resize or write on a refused frame is noticed.
    std::vector<std::uint8_t> picture(5, 9);
    const HRESULT hr = ConvertBrowserFrame(slot.data(), c.frame.Text(), c.w, c.h, &picture);
    EXPECT_EQ(c.result, hr) << c.frame.Text().c_str();
    if (hr == E_INVALIDARG) {
      EXPECT_EQ(std::vector<std::uint8_t>(5, 9), picture) << c.frame.Text().c_str();
    }
    if (hr == S_OK) {
      EXPECT_EQ(Bytes(c.w, c.h), picture.size());
    }
  }
}

TEST(FrameConversion, ResultsAndWhatTheyLeaveInLastFrame) {
  const auto slot = Slot(50);
  // Larger than the 1280x720 output, so a black result must also shrink the vector and not just
  // overwrite its start.
  const std::vector<std::uint8_t> previous(Bytes(1920, 1080), 0x55);
  // Carries three planes, enough for each format tried here. NV12 uses the first two and ignores
  // the third.
  const std::wstring nv12Planes = L":16:8:0:0:0:16:9:0,16;128,16;192,8";  // fills the output
  struct Case {
    const std::uint8_t* slot;
    std::wstring text;
    HRESULT result;
  } cases[] = {
      {nullptr, L"NV12" + nv12Planes, E_POINTER},
      {slot.data(), L"NV12:16:8:0:0,16", E_INVALIDARG},
      {slot.data(), L"I420" + nv12Planes.substr(0, nv12Planes.size() - 6), MF_E_INVALIDMEDIATYPE},  // two planes
      {slot.data(), L"NV12:16:8:0:0:0:16:8:0,16", MF_E_INVALIDMEDIATYPE},
      {slot.data(), L"nv12" + nv12Planes, MF_E_INVALIDMEDIATYPE},
      {slot.data(), L"YV12" + nv12Planes, MF_E_INVALIDMEDIATYPE},
      {slot.data(), nv12Planes, MF_E_INVALIDMEDIATYPE},
      {slot.data(), L"I420A" + nv12Planes, S_OK},
      {slot.data(), L"I420A" + nv12Planes + L";0,1", S_OK},  // the alpha plane is never read
      {slot.data(), L"NV12" + nv12Planes, S_OK},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> picture = previous;
    EXPECT_EQ(c.result, ConvertBrowserFrame(c.slot, c.text, 1280, 720, &picture)) << c.text.c_str();
    // There are three outcomes: bad arguments leave the previous picture, an unusable format or
    // too few planes gives a black one, and success replaces it.
    if (c.result == E_POINTER || c.result == E_INVALIDARG) {
      EXPECT_EQ(previous, picture) << c.text.c_str();
    } else if (c.result == MF_E_INVALIDMEDIATYPE) {
      EXPECT_TRUE(IsBlack(picture, 1280, 720)) << c.text.c_str();
    } else {
      ASSERT_EQ(Bytes(1280, 720), picture.size());
      EXPECT_EQ(50, picture[0]);
      EXPECT_EQ(50, picture[1280 * 720]);
    }
  }
  std::vector<std::uint8_t> picture;
  EXPECT_EQ(E_POINTER, ConvertBrowserFrame(slot.data(), L"NV12" + nv12Planes, 1280, 720, nullptr));
}

TEST(FrameConversion, Nv12IdentityCopiesBothPlanesWhateverTheStrides) {
  std::mt19937 random(5);
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  auto slot = Slot();
  for (auto& b : slot) b = static_cast<std::uint8_t>(random());
  // Both strides are wider than a row and differ from each other, so copying a plane in one block
  // or using the luma stride for chroma would fail.
  const std::uint64_t lumaStride = 1280 + 64, chromaStride = 1280 + 18;
  const std::uint64_t chromaOffset = 720 * lumaStride + 100;
  // Both flips are set and cancel out, so this must still be a plain copy.
  const Frame f{L"NV12", 1280, 720, true, 0, true, 1280, 720, {{0, lumaStride}, {chromaOffset, chromaStride}}};
  std::vector<std::uint8_t> picture;
  ASSERT_EQ(S_OK, ConvertBrowserFrame(slot.data(), f.Text(), 1280, 720, &picture));
  ASSERT_EQ(Bytes(1280, 720), picture.size());
  for (std::size_t y = 0; y < 720; ++y) {
    ASSERT_EQ(0, std::memcmp(&picture[y * 1280], &slot[y * lumaStride], 1280)) << "luma row " << y;
  }
  for (std::size_t y = 0; y < 360; ++y) {
    ASSERT_EQ(0, std::memcmp(&picture[1280 * 720 + y * 1280], &slot[chromaOffset + y * chromaStride], 1280))
        << "chroma row " << y;
  }
}

TEST(FrameConversion, LastFrameStorageIsReusedAndResizedToTheOutput) {
  const auto slot = Slot(60);
  const std::wstring text = L"NV12:16:8:0:0:0:16:9:0,16;128,16";  // fills the output
  std::vector<std::uint8_t> picture;
  ASSERT_EQ(S_OK, ConvertBrowserFrame(slot.data(), text, 1920, 1080, &picture));
  ASSERT_EQ(Bytes(1920, 1080), picture.size());
  // Shrinking a vector keeps its capacity, so after one large frame neither size needs a new
  // allocation. Replacing the vector instead of resizing it would change this address.
  const std::uint8_t* storage = picture.data();
  ASSERT_EQ(S_OK, ConvertBrowserFrame(slot.data(), text, 1280, 720, &picture));
  EXPECT_EQ(Bytes(1280, 720), picture.size());
  EXPECT_EQ(storage, picture.data());
  ASSERT_EQ(S_OK, ConvertBrowserFrame(slot.data(), text, 1920, 1080, &picture));
  EXPECT_EQ(storage, picture.data());
  EXPECT_EQ(60, picture.back());
}

// ---- The real conversion against the reference over random frames.

const wchar_t* const kFormats[] = {L"NV12", L"I420", L"I420A", L"RGBA", L"RGBX", L"BGRA", L"BGRX"};

// Draws a frame that the converter must accept. firstFormat is an index into kFormats; 3 leaves
// only the RGB formats.
Frame RandomFrame(std::mt19937& random, std::uint32_t outputWidth, std::uint32_t outputHeight,
                  std::uint32_t firstFormat = 0) {
  // Both ends are included. Each call advances the generator, so adding, removing or reordering
  // calls changes all frames that follow for a given seed.
  const auto pick = [&](std::uint32_t low, std::uint32_t high) {
    return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
  };
  Frame f;
  f.format = kFormats[pick(firstFormat, 6)];
  const bool rgb = f.format[0] == L'R' || f.format[0] == L'B';
  f.rotation = 90 * pick(0, 3);
  f.flipA = pick(0, 1) == 1;
  f.flipB = pick(0, 1) == 1;
  const bool quarter = f.rotation % 180 != 0;
  // The default case takes both 3 and 4, so general frames come up twice as often as each special
  // kind.
  switch (pick(0, 4)) {
    case 0:  // exactly the output once rotated: the straight copies and transposes
      f.codedWidth = quarter ? outputHeight : outputWidth;
      f.codedHeight = quarter ? outputWidth : outputHeight;
      f.displayWidth = outputWidth;
      f.displayHeight = outputHeight;
      // 1920x1080 at four bytes a pixel fills the slot's 8294400 bytes completely, with no room
      // for an offset or padding, so a 1280x720 frame is scaled up instead.
      if (rgb && outputWidth == 1920) f.codedWidth = quarter ? 720 : 1280, f.codedHeight = quarter ? 1280 : 720;
      break;
    case 1:  // small pictures, blown up
      f.codedWidth = 2 * pick(1, 40);
      f.codedHeight = 2 * pick(1, 30);
      f.displayWidth = pick(1, 200);
      f.displayHeight = pick(1, 200);
      break;
    case 2:  // a quarter turn filling the box height one to one, any box width
      // Replaces the rotation drawn earlier. The value of quarter may no longer match it, so this
      // case must not use that variable.
      f.rotation = pick(0, 1) ? 90 : 270;
      f.codedWidth = outputHeight;
      f.codedHeight = 2 * pick(1, rgb ? 300 : outputWidth / 2 - 1);
      f.displayWidth = f.codedHeight + pick(0, 1);
      f.displayHeight = f.codedWidth;
      break;
    default:  // anything, odd display sizes included
      // The largest planar frame, 2560x2160, takes exactly 8294400 bytes. RGB needs four bytes a
      // pixel and gets lower limits.
      f.codedWidth = 2 * pick(1, rgb ? 640 : 1280);
      f.codedHeight = 2 * pick(1, rgb ? 540 : 1080);
      // Half the draws take any display size; the others stay within 3 pixels of the turned
      // picture's own size, where rounding in the box matters most.
      f.displayWidth = pick(0, 1) ? pick(1, 4096) : (quarter ? f.codedHeight : f.codedWidth) + pick(0, 3);
      f.displayHeight = pick(0, 1) ? pick(1, 4096) : (quarter ? f.codedWidth : f.codedHeight) + pick(0, 3);
      break;
  }
  // Planes one after another with padded strides and gaps between them.
  struct Extent {
    std::uint64_t rows, bytes;
  };
  // Rows and used bytes per row for each plane. I420A is laid out with three planes, as its alpha
  // is not read.
  std::vector<Extent> extents;
  const std::uint64_t cw = f.codedWidth, ch = f.codedHeight;
  if (rgb) {
    extents = {{ch, 4 * cw}};
  } else if (f.format == L"NV12") {
    extents = {{ch, cw}, {ch / 2, cw}};
  } else {
    extents = {{ch, cw}, {ch / 2, cw / 2}, {ch / 2, cw / 2}};
  }
  std::uint64_t next = pick(0, 1) ? 0 : pick(1, 4000);
  for (const Extent& e : extents) {
    const std::uint64_t stride = e.bytes + (pick(0, 2) ? pick(0, 40) : 0);
    // The last row counts without its padding, the same rule as the converter's bound check, so a
    // plane may end right at the slot's end.
    const std::uint64_t size = (e.rows - 1) * stride + e.bytes;
    if (next + size > SlotBufferBytes) next = 0;  // overlap rather than overflow: still valid
    // Tested again from offset 0: a plane too large even there makes the function start over with
    // a new frame.
    if (next + size > SlotBufferBytes) return RandomFrame(random, outputWidth, outputHeight, firstFormat);
    f.planes.push_back({next, stride});
    next += size + pick(0, 100);
  }
  // Sometimes adds an alpha plane whose stride of 1 would be useless for reading, to show that its
  // presence changes nothing.
  if (f.format == L"I420A" && pick(0, 1)) f.planes.push_back({0, 1});
  return f;
}

// A failed ASSERT only leaves this function, so callers must check HasFatalFailure. The picture is
// passed from call to call, so leftovers of the previous frame that are not overwritten count as
// errors.
void ExpectReference(const std::vector<std::uint8_t>& slot, const Frame& f, std::uint32_t w, std::uint32_t h,
                     std::vector<std::uint8_t>* picture) {
  ASSERT_EQ(S_OK, ConvertBrowserFrame(slot.data(), f.Text(), w, h, picture)) << f.Text().c_str();
  const std::vector<std::uint8_t> expected = ReferenceConvert(slot.data(), f, w, h);
  // Must come before std::mismatch, which takes the second range to be at least as long as the
  // first.
  ASSERT_EQ(expected.size(), picture->size());
  const auto mismatch = std::mismatch(expected.begin(), expected.end(), picture->begin());
  ASSERT_TRUE(mismatch.first == expected.end())
      << f.Text().c_str() << " at " << w << "x" << h << ": first differing byte " << (mismatch.first - expected.begin())
      << " is " << int(*mismatch.second) << ", expected " << int(*mismatch.first);
}

std::vector<std::uint8_t> RandomSlot(std::mt19937& random) {
  auto slot = Slot();
  for (auto& b : slot) b = static_cast<std::uint8_t>(random());
  return slot;
}

TEST(FrameConversion, MatchesTheReferenceOverRandomFrames) {
  std::mt19937 random(20261221);
  const auto slot = RandomSlot(random);
  std::vector<std::uint8_t> picture;
  // Counts the formats drawn, so that a changed seed or a changed RandomFrame cannot silently drop
  // one from the comparison.
  int formatsSeen[7] = {};
  for (int i = 0; i < 70; ++i) {
    // The output size alternates, so the reused picture grows or shrinks on each pass.
    const bool large = i % 2 == 1;
    const std::uint32_t w = large ? 1920 : 1280, h = large ? 1080 : 720;
    const Frame f = RandomFrame(random, w, h);
    ExpectReference(slot, f, w, h, &picture);
    if (HasFatalFailure()) return;
    for (int k = 0; k < 7; ++k) formatsSeen[k] += f.format == kFormats[k];
  }
  for (int k = 0; k < 7; ++k) EXPECT_GT(formatsSeen[k], 0) << kFormats[k];
}

// The kernels that the machine's wider vectors replace must stay right too.
TEST(FrameConversion, BaselineKernelsMatchTheReference) {
  std::mt19937 random(7);
  const auto slot = RandomSlot(random);
  std::vector<std::uint8_t> picture;
  UseBaselineKernelsForTesting(true);
  for (int i = 0; i < 12; ++i) {
    // Planar formats are left out, as the switch is checked here for the RGB kernels.
    ExpectReference(slot, RandomFrame(random, 1280, 720, 3), 1280, 720, &picture);  // the RGB formats
    // Breaks rather than returns, so that the usual kernels are restored below even after a
    // failure.
    if (HasFatalFailure()) break;
  }
  UseBaselineKernelsForTesting(false);
}

}  // namespace
