#pragma once
// The receiver log's line form, its size bound and the error box text, without any file or
// window.
#include <cstddef>
#include <cstdint>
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

// The bytes that an encoded log text takes in the file: each line feed is stored as CR LF.
std::uint64_t StoredLogSize(std::string_view encoded);

// One run's log holds at most this many bytes as stored. Start-up, its navigation, "ready"
// and the first frame write about 1 KB, and a busy hour of reloads, usage changes, captures
// and layouts some 15 KB more, so only a page that floods the receiver gets near the bound;
// some 300 of the longest page lines (about 3 KB each) still fit, and the file stays small
// beside any disk and opens in any editor.
inline constexpr std::uint64_t LogSizeLimit = 1024 * 1024;

// The last line of a log that reached its bound.
inline constexpr wchar_t LogLimitMessage[] = L"Log size limit reached; later lines are left out";

// Keeps one run's log within its bound. A line is stored while room for the limit line stays
// after it; the first one that does not fit is replaced by the limit line, and after that
// nothing is stored until the log is recreated. Only lines that reached the file are counted.
class LogSizeBound {
 public:
  enum class Verdict { Line, LimitLine, Nothing };

  // `limit` must hold the header and the limit line.
  explicit LogSizeBound(std::uint64_t limit = LogSizeLimit) : limit_(limit) {}

  // A recreated log holding its header of `headerBytes`.
  void Restart(std::uint64_t headerBytes);
  // What to store for a next line of `lineBytes`.
  Verdict Judge(std::uint64_t lineBytes) const;
  // The file took what `Judge` gave: `storedBytes` of the line or of the limit line.
  void Record(Verdict verdict, std::uint64_t storedBytes);

 private:
  std::uint64_t limit_;
  std::uint64_t stored_ = 0;
  bool full_ = false;
};

// The box holds at most this many characters with its terminating zero.
inline constexpr std::size_t ErrorBoxTextCapacity = 256;

// The text, an empty line and "HRESULT: 0x" with eight upper-case digits, success codes
// included. A text too long for the box is shortened so that the HRESULT line stays.
std::wstring FormatErrorBoxText(std::wstring_view text, HRESULT hr);
