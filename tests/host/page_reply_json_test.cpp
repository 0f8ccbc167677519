/*
 * Pins the JSON messages returned to the page by comparing complete strings, so key order, the
 * absence of spaces and the form of each number are part of the check. Tables of plain values go
 * to the message builders, and a change to a message's wording must be made in the expected
 * strings here as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "receiver/page_reply_json.h"

namespace {

// Flags and numbers arrive as ready-made text, so the expected side does not repeat the formatting
// under test. The version is quoted and the build number is not; appVersion is fixed, so a new
// version needs this string changed.
std::wstring Diagnostics(const wchar_t* version, const wchar_t* build, const wchar_t* supported,
                         const wchar_t* registered) {
  return std::wstring(L"{\"type\":\"diagnostics\",\"diagnostics\":{\"windowsVersion\":\"") + version +
         L"\",\"buildNumber\":" + build + L",\"architecture\":\"x64\",\"osSupported\":" + supported +
         L",\"webView2Ready\":true,\"virtualCameraRegistered\":" + registered + L",\"appVersion\":\"0.1.3\"}}";
}

std::wstring Unchanged() { return std::wstring(L"tab\there\nline/\x00e9\x263A'") + wchar_t(0x01); }

}  // namespace

TEST(PageReplyJson, DiagnosticsTextAndSupportRule) {
  struct Case {
    std::optional<WindowsVersion> version;
    bool registered;
    std::wstring expected;
  } cases[] = {
      {WindowsVersion{10, 0, 22000}, true, Diagnostics(L"10.0.22000", L"22000", L"true", L"true")},
      {WindowsVersion{10, 0, 22631}, false, Diagnostics(L"10.0.22631", L"22631", L"true", L"false")},
      {WindowsVersion{10, 0, 21999}, true, Diagnostics(L"10.0.21999", L"21999", L"false", L"true")},
      {WindowsVersion{11, 2, 21999}, false, Diagnostics(L"11.2.21999", L"21999", L"false", L"false")},
      {WindowsVersion{6, 3, 22000}, false, Diagnostics(L"6.3.22000", L"22000", L"false", L"false")},
      {WindowsVersion{6, 1, 99999}, true, Diagnostics(L"6.1.99999", L"99999", L"false", L"true")},
      {WindowsVersion{4294967295u, 0, 4294967295u}, false,
       Diagnostics(L"4294967295.0.4294967295", L"4294967295", L"true", L"false")},
      // The version query failed: zeros, not supported, still a message.
      {std::nullopt, true, Diagnostics(L"0.0.0", L"0", L"false", L"true")},
      {WindowsVersion{}, false, Diagnostics(L"0.0.0", L"0", L"false", L"false")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, BuildDiagnosticsMessage(c.version, c.registered));
  }
}

// The error field is the HRESULT's 32 bits read as unsigned decimal: E_INVALIDARG, 0x80070057,
// becomes 2147942487 and not a negative number. Success follows from the code alone, whatever the
// action is called.
TEST(PageReplyJson, MediaResultSuccessAndErrorNumber) {
  struct Case {
    const wchar_t* action;
    HRESULT hr;
    const wchar_t* expected;
  } cases[] = {
      {L"snapshot", S_OK,
       L"{\"type\":\"media-result\",\"action\":\"snapshot\",\"success\":true,\"path\":\"\",\"error\":0}"},
      {L"recording-stopped", S_FALSE,
       L"{\"type\":\"media-result\",\"action\":\"recording-stopped\",\"success\":true,\"path\":\"\",\"error\":1}"},
      {L"recording-started", E_INVALIDARG,
       L"{\"type\":\"media-result\",\"action\":\"recording-started\",\"success\":false,\"path\":\"\","
       L"\"error\":2147942487}"},
      {L"snapshot", MF_E_NOT_AVAILABLE,
       L"{\"type\":\"media-result\",\"action\":\"snapshot\",\"success\":false,\"path\":\"\",\"error\":3222091478}"},
      // Any non-negative code is a success.
      {L"recording-failed", static_cast<HRESULT>(0x7FFFFFFF),
       L"{\"type\":\"media-result\",\"action\":\"recording-failed\",\"success\":true,\"path\":\"\","
       L"\"error\":2147483647}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, BuildMediaResultMessage(c.action, c.hr, L"")) << c.action;
  }
}

// The input \" must become four characters, a doubled backslash and an escaped quote. Escaping
// quotes first and backslashes in a second pass would give five.
TEST(PageReplyJson, PathEscapesOnlyBackslashAndQuote) {
  struct Case {
    std::wstring path;
    std::wstring escaped;
  } cases[] = {
      {L"", L""},
      {L"C:\\Data\\a.jpg", L"C:\\\\Data\\\\a.jpg"},
      {L"\\\\server\\share\\", L"\\\\\\\\server\\\\share\\\\"},
      {L"a\"b", L"a\\\"b"},
      {L"\\\"", L"\\\\\\\""},
      // Control and non-ASCII characters, '/' and the single quote pass unchanged.
      {Unchanged(), Unchanged()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.escaped, EscapeJsonPath(c.path));
    // The message builder takes the raw path and escapes it once; a caller that escaped it
    // beforehand would double the backslashes again.
    EXPECT_EQ(L"{\"type\":\"media-result\",\"action\":\"snapshot\",\"success\":true,\"path\":\"" + c.escaped +
                  L"\",\"error\":0}",
              BuildMediaResultMessage(L"snapshot", S_OK, c.path));
  }
}

TEST(PageReplyJson, CameraUsageForms) {
  EXPECT_STREQ(L"{\"type\":\"virtual-camera-usage\",\"active\":true}", CameraUsageMessage(true));
  EXPECT_STREQ(L"{\"type\":\"virtual-camera-usage\",\"active\":false}", CameraUsageMessage(false));
}
