#include "media_source/quality_preference.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vireta::QualityContentPrefers1080p;
using vireta::QualityFilePathFor;

// What ReadFile delivered, at most 15 bytes of the file.
bool Decide(const std::string& file) {
  // The 20-byte case reaches the check as its first 15 bytes; shorter content passes whole.
  const std::string read = file.substr(0, vireta::QualityFileReadBytes);
  return QualityContentPrefers1080p(reinterpret_cast<const std::uint8_t*>(read.data()), read.size());
}

TEST(QualityPreferenceTest, ContentTable) {
  const struct {
    const char* name;
    // A std::string with an explicit length keeps the zero byte and the "p" after it, which a C
    // string would lose.
    std::string content;
    bool expected;
  } cases[] = {
      {"exactly 1080p", "1080p", true},
      {"720p", "720p", false},
      {"only the digits", "1080", false},
      {"upper-case P", "1080P", false},
      {"leading blank", " 1080p", false},
      {"byte-order mark", "\xEF\xBB\xBF" "1080p", false},
      {"line end after", "1080p\r\n", true},
      {"20 bytes beginning 1080p", "1080p-and-some-more.", true},
      {"empty", "", false},
      {"zero bytes inside", std::string("1080\0p", 6), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, Decide(c.content)) << c.name;
  }
  EXPECT_FALSE(QualityContentPrefers1080p(nullptr, 5));
}

// The path as written into the fixed buffer, or "(none)" when there is no path.
std::wstring PathFor(const std::wstring& value, unsigned long length) {
  wchar_t path[vireta::QualityFilePathChars];
  return QualityFilePathFor(value.c_str(), length, path) ? std::wstring(path) : L"(none)";
}

TEST(QualityPreferenceTest, PathNeedsAProgramDataOfOneTo259Characters) {
  EXPECT_EQ(L"C:\\ProgramData\\Vireta\\video-quality.txt", PathFor(L"C:\\ProgramData", 14));
  EXPECT_EQ(L"(none)", PathFor(L"", 0));
  const std::wstring longest(259, L'x');
  EXPECT_EQ(longest + L"\\Vireta\\video-quality.txt", PathFor(longest, 259));
  const std::wstring tooLong(260, L'x');
  EXPECT_EQ(L"(none)", PathFor(tooLong, 260));
  EXPECT_EQ(L"(none)", PathFor(tooLong, 4000));
  wchar_t path[vireta::QualityFilePathChars];
  EXPECT_FALSE(QualityFilePathFor(nullptr, 14, path));
}

}  // namespace
