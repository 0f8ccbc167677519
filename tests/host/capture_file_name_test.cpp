/*
 * Checks the capture file name built from a local time and an extension: zero-filled date, time
 * and milliseconds, then a dot and the extension, cut at a maximum length.
 */
#include <gtest/gtest.h>

#include <string>

#include "receiver/capture_file_name.h"

TEST(CaptureFileName, PatternFromLocalTime) {
  const std::wstring long100(100, L'x');
  struct Case {
    // Filled in the order year, month, day, hour, minute, second, millisecond.
    CaptureLocalTime time;
    const wchar_t* extension;
    std::wstring expected;
  } cases[] = {
      {{2026, 12, 21, 15, 4, 9, 7}, L"jpg", L"Vireta-20261221-150409-007.jpg"},
      {{2027, 1, 2, 0, 0, 0, 0}, L"mp4", L"Vireta-20270102-000000-000.mp4"},
      {{1999, 10, 31, 23, 59, 59, 999}, L"jpg", L"Vireta-19991031-235959-999.jpg"},
      // Zero-filling is a minimum width: a wider value keeps all its digits.
      {{980, 3, 4, 5, 6, 7, 8}, L"mp4", L"Vireta-09800304-050607-008.mp4"},
      {{65535, 12, 1, 1, 1, 1, 1000}, L"jpg", L"Vireta-655351201-010101-1000.jpg"},
      {{2026, 6, 1, 12, 0, 0, 5}, L"", L"Vireta-20260601-120000-005."},
      // The name is bounded at 95 characters.
      {{2026, 6, 1, 12, 0, 0, 5}, long100.c_str(), L"Vireta-20260601-120000-005." + std::wstring(95 - 27, L'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, FormatCaptureFileName(c.time, c.extension));
  }
  // 27 characters up to and including the dot, plus 3 for the extension. The same 27 leave room
  // for 68 of the 100 letters in the bounded case.
  EXPECT_EQ(30u, FormatCaptureFileName({2026, 1, 1, 0, 0, 0, 0}, L"jpg").size());
}
