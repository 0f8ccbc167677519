#include <gtest/gtest.h>

#include <string>

#include "receiver/capture_file_name.h"

TEST(CaptureFileName, PatternFromLocalTime) {
  const std::wstring long100(100, L'x');
  struct Case {
    CaptureLocalTime time;
    const wchar_t* extension;
    unsigned number;
    std::wstring expected;
  } cases[] = {
      {{2026, 12, 21, 15, 4, 9, 7}, L"jpg", 1, L"Vireta-20261221-150409-007.jpg"},
      {{2027, 1, 2, 0, 0, 0, 0}, L"mp4", 1, L"Vireta-20270102-000000-000.mp4"},
      {{1999, 10, 31, 23, 59, 59, 999}, L"jpg", 1, L"Vireta-19991031-235959-999.jpg"},
      // Zero-filling is a minimum width: a wider value keeps all its digits.
      {{980, 3, 4, 5, 6, 7, 8}, L"mp4", 1, L"Vireta-09800304-050607-008.mp4"},
      {{65535, 12, 1, 1, 1, 1, 1000}, L"jpg", 1, L"Vireta-655351201-010101-1000.jpg"},
      {{2026, 6, 1, 12, 0, 0, 5}, L"", 1, L"Vireta-20260601-120000-005."},
      // A taken name: the number goes before the extension; 0 and 1 both mean the plain name.
      {{2026, 12, 21, 15, 4, 9, 7}, L"jpg", 2, L"Vireta-20261221-150409-007-2.jpg"},
      {{2026, 12, 21, 15, 4, 9, 7}, L"mp4", CaptureFileNamesPerTime, L"Vireta-20261221-150409-007-1000.mp4"},
      {{2026, 12, 21, 15, 4, 9, 7}, L"jpg", 0, L"Vireta-20261221-150409-007.jpg"},
      // The name is bounded at 95 characters, the number kept ahead of the extension.
      {{2026, 6, 1, 12, 0, 0, 5}, long100.c_str(), 1, L"Vireta-20260601-120000-005." + std::wstring(95 - 27, L'x')},
      {{2026, 6, 1, 12, 0, 0, 5}, long100.c_str(), 3, L"Vireta-20260601-120000-005-3." + std::wstring(95 - 29, L'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, FormatCaptureFileName(c.time, c.extension, c.number));
  }
  EXPECT_EQ(30u, FormatCaptureFileName({2026, 1, 1, 0, 0, 0, 0}, L"jpg", 1).size());
}
