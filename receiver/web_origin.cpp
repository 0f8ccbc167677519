#include "receiver/web_origin.h"

#include <cstdint>

namespace {

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }
bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::wstring Lowered(std::wstring_view text) {
  std::wstring out(text);
  for (wchar_t& c : out) c = Lower(c);
  return out;
}

std::uint32_t DefaultPort(std::wstring_view scheme) {
  if (scheme == L"http" || scheme == L"ws") return 80;
  if (scheme == L"https" || scheme == L"wss") return 443;
  if (scheme == L"ftp") return 21;
  return 0;
}

}  // namespace

std::optional<std::wstring> WebOrigin(std::wstring_view url) {
  const size_t colon = url.find(L':');
  if (colon == std::wstring_view::npos || colon == 0 || !IsLetter(url[0])) return std::nullopt;
  for (wchar_t c : url.substr(0, colon)) {
    if (!IsLetter(c) && !IsDigit(c) && c != L'+' && c != L'-' && c != L'.') return std::nullopt;
  }
  const std::wstring scheme = Lowered(url.substr(0, colon));
  std::wstring_view rest = url.substr(colon + 1);
  if (scheme == L"about") {
    return rest.substr(0, rest.find_first_of(L"?#")) == L"blank" ? std::optional<std::wstring>(L"about:blank")
                                                                  : std::nullopt;
  }
  if (!rest.starts_with(L"//")) return std::nullopt;
  // Browsers read a backslash as a slash in web addresses, so it ends the authority too.
  std::wstring_view authority = rest.substr(2, rest.find_first_of(L"/?#\\", 2) - 2);
  if (const size_t at = authority.rfind(L'@'); at != std::wstring_view::npos) authority.remove_prefix(at + 1);

  std::wstring_view host = authority;
  std::wstring_view port;
  if (authority.starts_with(L'[')) {
    const size_t close = authority.find(L']');
    if (close == std::wstring_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    std::wstring_view after = authority.substr(close + 1);
    if (!after.empty() && !after.starts_with(L':')) return std::nullopt;
    if (!after.empty()) port = after.substr(1);
  } else if (const size_t portColon = authority.find(L':'); portColon != std::wstring_view::npos) {
    host = authority.substr(0, portColon);
    port = authority.substr(portColon + 1);
  }
  if (host.empty() && scheme != L"file") return std::nullopt;

  std::uint32_t number = DefaultPort(scheme);
  if (!port.empty()) {
    number = 0;
    for (wchar_t c : port) {
      if (!IsDigit(c)) return std::nullopt;
      number = number * 10 + static_cast<std::uint32_t>(c - L'0');
      if (number > 65535) return std::nullopt;
    }
  }
  std::wstring origin = scheme + L"://" + Lowered(host);
  if (number != DefaultPort(scheme)) origin += L":" + std::to_wstring(number);
  return origin;
}

bool IsSameOrigin(std::wstring_view pageUrl, std::wstring_view source) {
  const std::optional<std::wstring> page = WebOrigin(pageUrl);
  return page && page == WebOrigin(source);
}
