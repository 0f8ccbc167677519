#include "receiver/web_origin.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

int HexValue(wchar_t c) {
  if (IsDigit(c)) return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// "C:" or "C|", alone or before a separator.
bool StartsWithDrive(std::wstring_view text) {
  return text.size() >= 2 && IsLetter(text[0]) && (text[1] == L':' || text[1] == L'|') &&
         (text.size() == 2 || IsSeparator(text[2]));
}

// Strict UTF-8 (no overlong forms, no surrogates) appended as UTF-16; false for anything else,
// so two different byte strings never give the same path.
bool AppendDecodedUtf8(const std::string& bytes, std::wstring* out) {
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
    }
    if (length == 0 || i + length > bytes.size()) return false;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code >= 0x10000) {
      out->push_back(static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10)));
      out->push_back(static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      out->push_back(static_cast<wchar_t>(code));
    }
    i += length;
  }
  return true;
}

// Each run of escapes is one UTF-8 text; typed characters stay as they are.
std::optional<std::wstring> Unescaped(std::wstring_view text) {
  std::wstring out;
  for (size_t i = 0; i < text.size();) {
    std::string bytes;
    while (i + 2 < text.size() && text[i] == L'%' && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 3;
    }
    if (!AppendDecodedUtf8(bytes, &out)) return std::nullopt;
    if (bytes.empty()) out.push_back(text[i++]);
  }
  return out;
}

// `rest` follows "file:".
std::optional<std::wstring> FileOrigin(std::wstring_view rest) {
  rest = rest.substr(0, rest.find_first_of(L"?#"));
  size_t slashes = 0;
  while (slashes < rest.size() && IsSeparator(rest[slashes])) ++slashes;
  std::wstring_view path = rest.substr(slashes);
  std::wstring host;
  if (slashes == 2 && !StartsWithDrive(path)) {
    const size_t end = std::min(path.size(), path.find_first_of(L"/\\"));
    host = Lowered(path.substr(0, end));
    if (host == L"localhost") host.clear();
    path.remove_prefix(end);
  }

  const std::optional<std::wstring> decoded = Unescaped(path);
  if (!decoded) return std::nullopt;

  std::vector<std::wstring> segments;
  size_t start = 0;
  while (start <= decoded->size()) {
    size_t end = start;
    while (end < decoded->size() && !IsSeparator((*decoded)[end])) ++end;
    std::wstring segment = decoded->substr(start, end - start);
    start = end + 1;
    if (segment.empty() || segment == L".") continue;
    if (segment == L"..") {
      const bool driveOnly = segments.size() == 1 && StartsWithDrive(segments[0]);
      if (!segments.empty() && !driveOnly) segments.pop_back();
      continue;
    }
    if (segments.empty() && StartsWithDrive(segment)) segment[1] = L':';
    segments.push_back(std::move(segment));
  }
  if (segments.empty() && host.empty()) return std::nullopt;
  std::wstring origin = L"file://" + host;
  for (const std::wstring& segment : segments) origin += L"/" + segment;
  return origin;
}

bool EqualIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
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
  if (scheme == L"file") return FileOrigin(rest);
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
  if (host.empty()) return std::nullopt;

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
  const std::optional<std::wstring> other = WebOrigin(source);
  return page && other && EqualIgnoringAsciiCase(*page, *other);
}
