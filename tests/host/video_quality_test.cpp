/*
 * Checks the quality setting on its way from a message to a frame size and to the text kept in a
 * file. A message is first split by its prefix, and only the remaining value is parsed, so a
 * message can be recognised and still carry an invalid quality. A valid quality must then give
 * back the same name and its frame size.
 */
#include <gtest/gtest.h>

#include <string>

#include "receiver/video_quality.h"

TEST(VideoQuality, QualityMessageValueAndParse) {
  struct Case {
    const wchar_t* message;
    bool isQualityMessage;
    bool valid;
    std::uint32_t width;
    std::uint32_t height;
  } cases[] = {
      {L"quality:1080p", true, true, 1920, 1080},
      {L"quality:720p", true, true, 1280, 720},
      {L"quality:4k", true, false, 0, 0},
      {L"quality:", true, false, 0, 0},
      {L"quality:1080P", true, false, 0, 0},
      {L"quality:1080p ", true, false, 0, 0},
      {L"quality: 720p", true, false, 0, 0},
      {L"quality:1080", true, false, 0, 0},
      {L"Quality:720p", false, false, 0, 0},
      {L"quality", false, false, 0, 0},
      {L"", false, false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<std::wstring_view> value = QualityMessageValue(c.message);
    ASSERT_EQ(c.isQualityMessage, value.has_value()) << c.message;
    // An absent value means the prefix did not match, so there is nothing to parse. "quality:"
    // does match and goes on with an empty value, which the parser rejects.
    if (!value) continue;
    const std::optional<VideoQuality> quality = ParseVideoQuality(*value);
    ASSERT_EQ(c.valid, quality.has_value()) << c.message;
    if (!quality) continue;
    EXPECT_EQ(*value, VideoQualityName(*quality));
    EXPECT_EQ(c.width, VideoQualityFrameSize(*quality).width);
    EXPECT_EQ(c.height, VideoQualityFrameSize(*quality).height);
  }
  EXPECT_EQ(1280u, VideoQualityFrameSize(DefaultVideoQuality).width);
}

TEST(VideoQuality, FileTextIsExactlyFiveOrFourBytes) {
  struct Case {
    const wchar_t* name;
    std::string bytes;
  } cases[] = {
      {L"1080p", std::string("\x31\x30\x38\x30\x70", 5)},
      {L"720p", std::string("\x37\x32\x30\x70", 4)},
      {L"1080p ", "720p"},  // anything but exactly "1080p" is written as 720p
      {L"1080", "720p"},
      {L"", "720p"},
  };
  // Comparing std::string objects includes the length, so an added line end or terminator would
  // fail.
  for (const Case& c : cases) {
    EXPECT_EQ(c.bytes, std::string(VideoQualityFileText(c.name))) << c.name;
  }
}
