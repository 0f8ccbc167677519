/*
 * Checks how the shared frame buffer's path is built from a directory value and its reported
 * length.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/product_paths.h"

TEST(ProductPaths, SharedFrameBufferPathRule) {
  const std::wstring long259(259, L'x');
  struct Case {
    const wchar_t* value;
    // The length decides, not the text: 1 to 259 uses the value, while 0 or 260 and above selects
    // the default directory. "ignored" passed with 260 therefore never appears in the result.
    unsigned long length;
    std::wstring expected;
  } cases[] = {
      {L"C:\\ProgramData", 14, L"C:\\ProgramData\\Vireta\\frame-buffer.bin"},
      {L"D:\\Data\\", 8, L"D:\\Data\\\\Vireta\\frame-buffer.bin"},  // used unchanged
      {long259.c_str(), 259, long259 + L"\\Vireta\\frame-buffer.bin"},
      {L"", 0, L"C:\\ProgramData\\Vireta\\frame-buffer.bin"},         // missing
      {L"ignored", 260, L"C:\\ProgramData\\Vireta\\frame-buffer.bin"},  // did not fit
      {L"ignored", 4000, L"C:\\ProgramData\\Vireta\\frame-buffer.bin"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, SharedFrameBufferPathFor(c.value, c.length)) << c.length;
  }
}
