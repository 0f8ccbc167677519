/*
 * Checks the receiver's text parsing from the inside out: first the decimal reader on single
 * tokens, then the colon-separated frame descriptor whose numeric tokens follow the same decimal
 * rules. Most checks are tables of an input and its expected outcome, run through one loop per
 * table, so a new rule is usually a new row. The accepted descriptors are also read back field by
 * field, while the grammar table compares only acceptance. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "receiver/frame_descriptor.h"

namespace {

// Two different routes end at this value: a number too large for 64 bits saturates to it, and "-1"
// wraps to it.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// A minus sign negates modulo 2^64, so "-18446744073709551615" becomes 2^64 - (2^64 - 1) = 1.
// White space is skipped in front of the number but not behind it. Some literals are split in two
// because a hex escape takes every hex digit that follows: L"\x3000" L"5" in one piece would read
// the 5 as part of the escape. The embedded NUL row passes a length of 3, without which the string
// would end after "1".
TEST(ParseDecimal, ReadsTokensAsTheWindowsRuntimeDoes) {
  struct Case {
    std::wstring token;
    std::optional<std::uint64_t> value;  // nullopt: rejected
  } cases[] = {
      {L"90", 90},
      {L" 90", 90},
      {L"\t\r\n90", 90},
      {L"90 ", std::nullopt},
      {L"+90", 90},
      {L"-1", kMax},
      {L"-0", 0},
      {L"-18446744073709551615", 1},
      {L"0090", 90},
      {L"0x10", std::nullopt},
      {L"18446744073709551615", kMax},
      {L"18446744073709551616", kMax},
      {L"99999999999999999999", kMax},
      {L"-99999999999999999999", kMax},  // saturates before the sign applies
      {L"", std::nullopt},
      {L" ", std::nullopt},
      {L"+", std::nullopt},
      {L"-", std::nullopt},
      {L"+-1", std::nullopt},
      {L"- 1", std::nullopt},
      {L"1 2", std::nullopt},
      {std::wstring(L"1\0" L"2", 3), std::nullopt},  // an embedded NUL ends the conversion
      // Other scripts' decimal digits, and the runtime's wider white space.
      {L"\xFF11\xFF12", 12},    // full-width
      {L"1\x0662", 12},         // Arabic-Indic
      {L"\x0969\x0E59", 39},    // Devanagari, Thai
      {L"\x3000" L"5", 5},      // ideographic space
      {L"\x00A0" L"5", 5},      // no-break space
      {L"\x2000\x200A\x202F\x205F" L"5", 5},
      {L"\x0085" L"5", std::nullopt},  // next line: not white space to the runtime
      {L"\x200B" L"5", std::nullopt},  // zero-width space
      {L"\xFF0B" L"5", std::nullopt},  // full-width plus sign
      {L"\x0660\x0669", 9},
      {L"\x066A", std::nullopt},       // Arabic percent sign, just past the digits
      {L"\xFF1A", std::nullopt},       // full-width colon, just past the digits
      {L"\xD835\xDFCE", std::nullopt},  // mathematical bold zero as UTF-16: no digit
  };
  for (const Case& c : cases) {
    // No accepted row expects 777, so finding it afterwards shows that nothing was written, and
    // finding it after an accepted token is a failure.
    std::uint64_t value = 777;
    const bool accepted = ParseDecimal(c.token, &value);
    // The length is printed as well because c_str() output stops at an embedded NUL, which would
    // make that token look like a plain "1".
    EXPECT_EQ(c.value.has_value(), accepted) << "token of " << c.token.size() << " units: " << c.token.c_str();
    EXPECT_EQ(c.value.value_or(777), value) << c.token.c_str();  // untouched when rejected
  }
  // The token itself is valid, so only the null output can cause the refusal.
  EXPECT_FALSE(ParseDecimal(L"1", nullptr));
}

TEST(ParseFrameDescriptor, ReadsTheWorkedExample) {
  FrameDescriptor frame;
  // Nine tokens: format, coded width and height, flipA, rotation, flipB, display width and height,
  // then the planes as offset,stride pairs split by semicolons. The second plane starts at 128,
  // which is 16 x 8, just past the first.
  ASSERT_TRUE(ParseFrameDescriptor(L"NV12:16:8:0:0:0:16:8:0,16;128,16", &frame));
  EXPECT_EQ(L"NV12", frame.format);
  EXPECT_EQ(16u, frame.codedWidth);
  EXPECT_EQ(8u, frame.codedHeight);
  EXPECT_FALSE(frame.flipA);
  EXPECT_EQ(0u, frame.rotation);
  EXPECT_FALSE(frame.flipB);
  EXPECT_EQ(16u, frame.displayWidth);
  EXPECT_EQ(8u, frame.displayHeight);
  // Has to be an ASSERT, since the lines below index into planes.
  ASSERT_EQ(2u, frame.planes.size());
  EXPECT_EQ(0u, frame.planes[0].offset);
  EXPECT_EQ(16u, frame.planes[0].stride);
  EXPECT_EQ(128u, frame.planes[1].offset);
  EXPECT_EQ(16u, frame.planes[1].stride);

  FrameDescriptor other;
  // Uses values that differ from the first text, so a field left at a default or read from the
  // wrong token shows up. It also combines the lenient cases: " 090" reads as 90, a stride of -1
  // wraps to kMax, a display size may be odd, and one semicolon may close the list.
  ASSERT_TRUE(ParseFrameDescriptor(L"BGRX:4096:2160:1: 090:0:4095:1:8294399,-1;", &other));
  EXPECT_EQ(L"BGRX", other.format);
  EXPECT_EQ(4096u, other.codedWidth);
  EXPECT_EQ(2160u, other.codedHeight);
  EXPECT_TRUE(other.flipA);
  EXPECT_EQ(90u, other.rotation);
  EXPECT_FALSE(other.flipB);
  EXPECT_EQ(4095u, other.displayWidth);
  EXPECT_EQ(1u, other.displayHeight);
  ASSERT_EQ(1u, other.planes.size());
  EXPECT_EQ(8294399u, other.planes[0].offset);
  EXPECT_EQ(kMax, other.planes[0].stride);

  EXPECT_FALSE(ParseFrameDescriptor(L"NV12:16:8:0:0:0:16:8:0,16", nullptr));
}

TEST(ParseFrameDescriptor, KeepsEveryPlaneInOrder) {
  std::wstring text = L"I420A:16:8:0:0:0:16:8:";
  // Builds "0,1;100,2;" and so on up to "900,10;". Offset and stride both depend on i, so a lost,
  // repeated or swapped plane breaks the comparison below.
  for (int i = 0; i < 10; ++i) text += std::to_wstring(i * 100) + L"," + std::to_wstring(i + 1) + L";";
  FrameDescriptor frame;
  ASSERT_TRUE(ParseFrameDescriptor(text, &frame));
  ASSERT_EQ(10u, frame.planes.size());
  for (std::uint64_t i = 0; i < 10; ++i) {
    EXPECT_EQ(i * 100, frame.planes[i].offset);
    EXPECT_EQ(i + 1, frame.planes[i].stride);
  }
}

// Each text differs from the accepted worked example in one place.
TEST(ParseFrameDescriptor, AcceptsAndRejectsByTheGrammarAndLimits) {
  // Twenty nines exceed 2^64 - 1 and saturate. That fails the upper limit of a coded width or a
  // plane offset, but passes as a stride, for which the table shows no upper limit.
  const std::wstring twentyNines(20, L'9');
  // Rows on either side of a limit pin it down. The coded limits are probed with 4098 and 2162
  // rather than 4097 and 2161, because odd coded sizes are refused anyway and would not test the
  // limit. Rotation goes by its numeric value, so "+90" and "090" pass, whereas a flag must be
  // exactly "0" or "1" and "01" fails. In plane items " 0, 16" passes but "0 ,16" does not, as
  // white space may only lead a number.
  struct Case {
    std::wstring text;
    bool accepted;
  } cases[] = {
      {L"NV12:16:8:0:0:0:16:8:0,16;128,16", true},
      {L"NV12:16:8:0:0:0:16:8:0,16;128,16;", true},
      {L"NV12:16:8:0:0:0:16:8:0,16;128,16;;", false},
      {L"NV12:16:8:0:0:0:16:8:;0,16;128,16", false},
      {L"NV12:16:8:0:0:0:16:8:0,16;;128,16", false},
      {L"NV12:16:8:0:0,16;128,16", false},   // four tokens
      {L"NV12:16:8:0:0:0:16:0,16", false},   // seven tokens
      {L"NV12:16:8:0:0:0:16:8:", false},     // empty plane list
      {L":16:8:0:0:0:16:8:0,16", true},      // empty format: the conversion's business
      {L"nv12 anything:16:8:0:0:0:16:8:0,16", true},
      // Coded size.
      {L"NV12:4096:2160:0:0:0:16:8:0,16", true},
      {L"NV12:4098:8:0:0:0:16:8:0,16", false},
      {L"NV12:16:2162:0:0:0:16:8:0,16", false},
      {L"NV12:0:8:0:0:0:16:8:0,16", false},
      {L"NV12:16:0:0:0:0:16:8:0,16", false},
      {L"NV12:15:8:0:0:0:16:8:0,16", false},
      {L"NV12:16:7:0:0:0:16:8:0,16", false},
      {L"NV12:" + twentyNines + L":8:0:0:0:16:8:0,16", false},
      {L"NV12:-4080:8:0:0:0:16:8:0,16", false},  // 2^64 - 4080, not 16
      {L"NV12:16:8:0:0:0:16:8:0,16", true},
      // Display size.
      {L"NV12:16:8:0:0:0:1:4095:0,16", true},
      {L"NV12:16:8:0:0:0:4096:4096:0,16", true},
      {L"NV12:16:8:0:0:0:0:8:0,16", false},
      {L"NV12:16:8:0:0:0:16:0:0,16", false},
      {L"NV12:16:8:0:0:0:4097:8:0,16", false},
      {L"NV12:16:8:0:0:0:16:4097:0,16", false},
      // Rotation.
      {L"NV12:16:8:0:90:0:16:8:0,16", true},
      {L"NV12:16:8:0: 90:0:16:8:0,16", true},
      {L"NV12:16:8:0:+90:0:16:8:0,16", true},
      {L"NV12:16:8:0:090:0:16:8:0,16", true},
      {L"NV12:16:8:0:180:0:16:8:0,16", true},
      {L"NV12:16:8:0:270:0:16:8:0,16", true},
      {L"NV12:16:8:0:90 :0:16:8:0,16", false},
      {L"NV12:16:8:0:-90:0:16:8:0,16", false},
      {L"NV12:16:8:0:45:0:16:8:0,16", false},
      {L"NV12:16:8:0:360:0:16:8:0,16", false},
      {L"NV12:16:8:0::0:16:8:0,16", false},
      // Flags.
      {L"NV12:16:8:1:0:1:16:8:0,16", true},
      {L"NV12:16:8: 1:0:0:16:8:0,16", false},
      {L"NV12:16:8:01:0:0:16:8:0,16", false},
      {L"NV12:16:8:+1:0:0:16:8:0,16", false},
      {L"NV12:16:8:true:0:0:16:8:0,16", false},
      {L"NV12:16:8::0:0:16:8:0,16", false},
      {L"NV12:16:8:0:0:2:16:8:0,16", false},
      {L"NV12:16:8:0:0: 1:16:8:0,16", false},
      {L"NV12:16:8:0:0::16:8:0,16", false},
      // Plane items.
      {L"NV12:16:8:0:0:0:16:8:8294399,16", true},
      {L"NV12:16:8:0:0:0:16:8:8294400,16", false},
      {L"NV12:16:8:0:0:0:16:8:0,0", false},
      {L"NV12:16:8:0:0:0:16:8:0,-1", true},
      {L"NV12:16:8:0:0:0:16:8:0," + twentyNines, true},
      {L"NV12:16:8:0:0:0:16:8:" + twentyNines + L",16", false},
      {L"NV12:16:8:0:0:0:16:8:0,16,4", false},
      {L"NV12:16:8:0:0:0:16:8:0", false},
      {L"NV12:16:8:0:0:0:16:8:,16", false},
      {L"NV12:16:8:0:0:0:16:8:0,", false},
      {L"NV12:16:8:0:0:0:16:8:0:1,16", false},
      {L"NV12:16:8:0:0:0:16:8:0,16:", false},
      {L"NV12:16:8:0:0:0:16:8: 0, 16", true},
      {L"NV12:16:8:0:0:0:16:8:0 ,16", false},
  };
  for (const Case& c : cases) {
    // A new descriptor for each row keeps planes from an earlier text out of the next parse.
    FrameDescriptor frame;
    EXPECT_EQ(c.accepted, ParseFrameDescriptor(c.text, &frame)) << c.text.c_str();
  }
}

}  // namespace
