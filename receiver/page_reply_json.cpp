/*
 * Builds the page's JSON messages by plain concatenation. Only the media path is escaped, so an
 * action word must already be valid between JSON quotes.
 */
#include "receiver/page_reply_json.h"

namespace {

void AppendDecimal(std::wstring& text, std::uint32_t value) { text += std::to_wstring(value); }

const wchar_t* JsonBool(bool value) { return value ? L"true" : L"false"; }

}  // namespace

std::wstring BuildDiagnosticsMessage(const std::optional<WindowsVersion>& version,
                                     bool virtualCameraRegistered) {
  // The zeros standing in for an unread version also make osSupported false, since major 0 is
  // below 10.
  const WindowsVersion v = version.value_or(WindowsVersion{});
  std::wstring text = L"{\"type\":\"diagnostics\",\"diagnostics\":{\"windowsVersion\":\"";
  AppendDecimal(text, v.major);
  text += L'.';
  AppendDecimal(text, v.minor);
  text += L'.';
  AppendDecimal(text, v.build);
  text += L"\",\"buildNumber\":";
  AppendDecimal(text, v.build);
  text += L",\"architecture\":\"x64\",\"osSupported\":";
  text += JsonBool(IsWindowsVersionSupported(v));
  text += L",\"webView2Ready\":true,\"virtualCameraRegistered\":";
  text += JsonBool(virtualCameraRegistered);
  text += L",\"appVersion\":\"";
  text += ReceiverVersionText;
  text += L"\"}}";
  return text;
}

std::wstring EscapeJsonPath(std::wstring_view path) {
  std::wstring escaped;
  escaped.reserve(path.size());
  for (const wchar_t c : path) {
    // The backslash goes in ahead of the character itself, so C:\a becomes C:\\a.
    if (c == L'\\' || c == L'"') escaped += L'\\';
    escaped += c;
  }
  return escaped;
}

std::wstring BuildMediaResultMessage(std::wstring_view action, HRESULT hr, std::wstring_view path) {
  std::wstring text = L"{\"type\":\"media-result\",\"action\":\"";
  text += action;
  text += L"\",\"success\":";
  text += JsonBool(SUCCEEDED(hr));
  text += L",\"path\":\"";
  text += EscapeJsonPath(path);
  text += L"\",\"error\":";
  // The cast keeps failure codes positive: E_INVALIDARG, 0x80070057, is sent as 2147942487.
  // Success codes keep their value too, so S_FALSE gives success true with error 1.
  AppendDecimal(text, static_cast<std::uint32_t>(hr));
  text += L'}';
  return text;
}
