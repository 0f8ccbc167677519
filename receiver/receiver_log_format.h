#pragma once
// The receiver log's line form and the error box text, without any file or window.
#include <cstddef>
#include <string>
#include <string_view>

#include "common/hresult.h"

inline constexpr wchar_t LogFileName[] = L"vireta-receiver.log";
inline constexpr wchar_t LogHeaderLine[] = L"Vireta receiver log";

// Local time of a log line; only hours, minutes and seconds are written.
struct LogClock {
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
};

// "HH:MM:SS", two blanks, the message and, for a failure only, " (HRESULT 0x........)";
// ends with a line feed.
std::wstring FormatLogLine(LogClock time, std::wstring_view message, HRESULT hr);

// A page's text in a log line is cut after this many characters.
inline constexpr std::size_t LoggedPageTextLimit = 512;

// A page's text as its log line shows it, so that a page can neither forge lines nor fill the
// disk: control characters escaped (\n, \r, \t, others as \u001b), and a text longer than
// LoggedPageTextLimit cut there (never inside a surrogate pair) with "... (N characters)".
std::wstring FormatPageTextForLog(std::wstring_view text);

// The bytes stored for a log text: ASCII as itself, every other character as UTF-8 (the
// "C" locale has no byte for most of them, and UTF-8 keeps the log readable and lossless).
// Unpaired surrogates become U+FFFD.
std::string EncodeLogText(std::wstring_view text);

// The box holds at most this many characters with its terminating zero.
inline constexpr std::size_t ErrorBoxTextCapacity = 256;

// The text, an empty line and "HRESULT: 0x" with eight upper-case digits, success codes
// included. A text too long for the box is shortened so that the HRESULT line stays.
std::wstring FormatErrorBoxText(std::wstring_view text, HRESULT hr);
