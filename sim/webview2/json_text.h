#pragma once
// Text helpers of the stand-in: UTF-16/UTF-8 conversion, JSON string escaping, JSON syntax check.
#include <string>
#include <string_view>

namespace vireta::sim {

std::string Utf8(std::wstring_view text);
std::wstring Wide(std::string_view utf8);

// `text` as a JSON string literal, quotes included.
std::string JsonQuote(std::wstring_view text);
std::wstring JsonQuoteWide(std::wstring_view text);

// Whether `text` is one complete JSON value (blanks around it allowed).
bool IsJson(std::wstring_view text);

}  // namespace vireta::sim
