/*
 * Converts between UTF-16 and UTF-8, writes JSON string literals and checks JSON syntax. The two
 * converters ask Windows for the needed length first and then fill a string of that size.
 * JsonQuote goes through JsonQuoteWide, so the escaping rules live in one place. IsJson runs a
 * JsonChecker, whose methods share one position that moves forward through the text and never
 * back.
 */
#include "sim/webview2/json_text.h"

#include <windows.h>

#include <cstdio>

namespace vireta::sim {

std::string Utf8(std::wstring_view text) {
  // An empty input has to leave early, because the Windows call treats a source length of 0 as an
  // error.
  if (text.empty()) return {};
  // The length is passed explicitly, so the source needs no terminator and the count does not
  // include one. For a single U+00E9 it is 2, the bytes C3 A9.
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string result(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr,
                      nullptr);
  return result;
}

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), length);
  return result;
}

// Escapes the quote, the backslash and control characters; other characters, also non-ASCII ones,
// pass unchanged. A two-character text of a and a quote becomes "a\"" with the outer quotes.
std::wstring JsonQuoteWide(std::wstring_view text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    switch (c) {
      case L'"': out += L"\\\""; break;
      case L'\\': out += L"\\\\"; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      default:
        if (c < 0x20) {
          wchar_t escaped[8];
          swprintf(escaped, 8, L"\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += L'"';
  return out;
}

std::string JsonQuote(std::wstring_view text) { return Utf8(JsonQuoteWide(text)); }

namespace {

// A small recursive-descent checker of the JSON grammar (RFC 8259), without building values.
class JsonChecker {
 public:
  explicit JsonChecker(std::wstring_view text) : text_(text) {}

  // The final position test rejects trailing text: in "1 2" the first value is fine, but the
  // position stops at the 2.
  bool Check() {
    SkipBlanks();
    if (!Value(0)) return false;
    SkipBlanks();
    return position_ == text_.size();
  }

 private:
  bool Value(int depth) {
    // Limits the recursion, so deeply nested input fails instead of using up the stack. The top
    // value has depth 0, so a value may lie 64 levels below it.
    if (depth > 64 || position_ >= text_.size()) return false;
    const wchar_t c = text_[position_];
    if (c == L'{') return Object(depth);
    if (c == L'[') return Array(depth);
    if (c == L'"') return String();
    if (c == L'-' || (c >= L'0' && c <= L'9')) return Number();
    return Word(L"true") || Word(L"false") || Word(L"null");
  }
  // The caller has already seen the opening brace, so it is skipped untested. The empty object is
  // accepted before the loop; after a comma a string must follow, which makes {"a":1,} fail.
  bool Object(int depth) {
    ++position_;
    SkipBlanks();
    if (Take(L'}')) return true;
    for (;;) {
      SkipBlanks();
      if (!String()) return false;
      SkipBlanks();
      if (!Take(L':')) return false;
      SkipBlanks();
      if (!Value(depth + 1)) return false;
      SkipBlanks();
      if (Take(L'}')) return true;
      if (!Take(L',')) return false;
    }
  }
  // Same pattern as Object: [] passes before the loop, while [1,] fails because Value finds a
  // bracket after the comma.
  bool Array(int depth) {
    ++position_;
    SkipBlanks();
    if (Take(L']')) return true;
    for (;;) {
      SkipBlanks();
      if (!Value(depth + 1)) return false;
      SkipBlanks();
      if (Take(L']')) return true;
      if (!Take(L',')) return false;
    }
  }
  bool String() {
    if (!Take(L'"')) return false;
    while (position_ < text_.size()) {
      const wchar_t c = text_[position_++];
      if (c == L'"') return true;
      // Control characters must be escaped inside a JSON string, so a raw line break ends the
      // check.
      if (c < 0x20) return false;
      if (c == L'\\') {
        if (position_ >= text_.size()) return false;
        const wchar_t e = text_[position_++];
        if (e == L'u') {
          for (int i = 0; i < 4; ++i) {
            if (position_ >= text_.size() || !iswxdigit(text_[position_++])) return false;
          }
        } else if (std::wstring_view(L"\"\\/bfnrt").find(e) == std::wstring_view::npos) {
          return false;
        }
      }
    }
    return false;
  }
  // Traced on -0.5e+3: the sign, the single 0, the point with digit 5, then e, + and digit 3. For
  // 01 it stops after the 0 and returns true; the leftover 1 is then refused by the caller.
  bool Number() {
    Take(L'-');
    if (!Take(L'0') && !Digits()) return false;
    if (Take(L'.') && !Digits()) return false;
    if (Take(L'e') || Take(L'E')) {
      if (!Take(L'+')) Take(L'-');
      if (!Digits()) return false;
    }
    return true;
  }
  bool Digits() {
    const size_t start = position_;
    while (position_ < text_.size() && text_[position_] >= L'0' && text_[position_] <= L'9') ++position_;
    return position_ > start;
  }
  // On a mismatch the position stays put, which lets Value try the next word at the same place.
  bool Word(std::wstring_view word) {
    if (text_.substr(position_, word.size()) != word) return false;
    position_ += word.size();
    return true;
  }
  bool Take(wchar_t c) {
    if (position_ < text_.size() && text_[position_] == c) {
      ++position_;
      return true;
    }
    return false;
  }
  void SkipBlanks() {
    while (position_ < text_.size() && (text_[position_] == L' ' || text_[position_] == L'\t' ||
                                        text_[position_] == L'\n' || text_[position_] == L'\r')) {
      ++position_;
    }
  }

  std::wstring_view text_;
  size_t position_ = 0;
};

}  // namespace

bool IsJson(std::wstring_view text) { return JsonChecker(text).Check(); }

}  // namespace vireta::sim
