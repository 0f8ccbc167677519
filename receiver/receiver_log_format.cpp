/*
 * Turns log messages into the exact bytes stored, and decides whether they still fit. A line is
 * built as wide text by FormatLogLine, encoded by EncodeLogText and measured by StoredLogSize;
 * that size goes to LogSizeBound::Judge before the write and to Record after a successful one.
 * Restart must come first for a new log, so that its header counts. The only state is the byte
 * count and the full flag in LogSizeBound.
 */
#include "receiver/receiver_log_format.h"

#include <cstdint>

namespace {

// Pads but never cuts: 7 gives "07", 100 would give three characters. Judge's fixed size for the
// limit line relies on two.
void AppendTwoDigits(std::wstring& out, unsigned value) {
  if (value < 10) out += L'0';
  out += std::to_wstring(value);
}

void AppendHex8(std::wstring& out, HRESULT hr) {
  static constexpr wchar_t digits[] = L"0123456789ABCDEF";
  const auto bits = static_cast<std::uint32_t>(hr);
  for (int shift = 28; shift >= 0; shift -= 4) out += digits[(bits >> shift) & 0xF];
}

// Expects a valid code point, as the lead byte is not range-checked; EncodeLogText replaces
// surrogates and too large values first. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsHighSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// C0, DEL and C1, and the two characters that Unicode makes line breaks.
bool IsControlCharacter(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Four hex digits suffice because the highest character that IsControlCharacter accepts is 0x2029.
void AppendEscaped(std::wstring& out, std::uint32_t c) {
  static constexpr wchar_t digits[] = L"0123456789abcdef";
  switch (c) {
    case L'\n':
      out += L"\\n";
      return;
    case L'\r':
      out += L"\\r";
      return;
    case L'\t':
      out += L"\\t";
      return;
    default:
      out += L"\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 0xF];
  }
}

}  // namespace

std::wstring FormatPageTextForLog(std::wstring_view text) {
  std::size_t kept = text.size();
  if (kept > LoggedPageTextLimit) {
    kept = LoggedPageTextLimit;
    if (IsHighSurrogate(static_cast<std::uint32_t>(text[kept - 1]))) --kept;
  }
  std::wstring out;
  out.reserve(kept + 32);
  // Escaping follows the cut, so the limit counts page characters, not output: 512 characters of
  // six-character escapes give 3072.
  for (const wchar_t c : text.substr(0, kept)) {
    const auto code = static_cast<std::uint32_t>(c);
    if (IsControlCharacter(code)) {
      AppendEscaped(out, code);
    } else {
      out += c;
    }
  }
  if (kept < text.size()) out += L"... (" + std::to_wstring(text.size()) + L" characters)";
  return out;
}

std::wstring FormatLogLine(LogClock time, std::wstring_view message, HRESULT hr) {
  std::wstring line;
  line.reserve(message.size() + 32);
  AppendTwoDigits(line, time.hour);
  line += L':';
  AppendTwoDigits(line, time.minute);
  line += L':';
  AppendTwoDigits(line, time.second);
  line += L"  ";
  // Copied as it is; a line feed inside would start another log line, so page text has to pass
  // through FormatPageTextForLog beforehand.
  line += message;
  if (FAILED(hr)) {
    line += L" (HRESULT 0x";
    AppendHex8(line, hr);
    line += L')';
  }
  line += L'\n';
  return line;
}

std::string EncodeLogText(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // wchar_t is UTF-16 on Windows and UTF-32 on the host; both are handled.
    std::uint32_t code = static_cast<std::uint32_t>(text[i]);
    if (IsHighSurrogate(code) && i + 1 < text.size() && IsLowSurrogate(static_cast<std::uint32_t>(text[i + 1]))) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra increment then skips the low
      // half, which would otherwise be encoded again as U+FFFD.
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(code) || IsLowSurrogate(code) || code > 0x10FFFF) {
      code = 0xFFFD;
    }
    AppendUtf8(out, code);
  }
  return out;
}

std::uint64_t StoredLogSize(std::string_view encoded) {
  std::uint64_t size = encoded.size();
  for (const char c : encoded) size += c == '\n' ? 1 : 0;
  return size;
}

void LogSizeBound::Restart(std::uint64_t headerBytes) {
  stored_ = headerBytes;
  full_ = false;
}

LogSizeBound::Verdict LogSizeBound::Judge(std::uint64_t lineBytes) const {
  // The limit line's time stamp always has eight characters, so its size is fixed.
  static const std::uint64_t limitLineBytes = StoredLogSize(EncodeLogText(FormatLogLine({}, LogLimitMessage, S_OK)));
  if (full_) return Verdict::Nothing;
  // The first test keeps the unsigned subtraction from wrapping. With a limit of 1000, 900 stored
  // and a limit line of 60, a line of up to 40 bytes fits.
  if (stored_ + limitLineBytes <= limit_ && lineBytes <= limit_ - stored_ - limitLineBytes) return Verdict::Line;
  return Verdict::LimitLine;
}

// Judge changes nothing, so when the limit line could not be written the log is not yet full and
// the next line is judged afresh.
void LogSizeBound::Record(Verdict verdict, std::uint64_t storedBytes) {
  if (verdict == Verdict::Nothing) return;
  stored_ += storedBytes;
  full_ = verdict == Verdict::LimitLine;
}

std::wstring FormatErrorBoxText(std::wstring_view text, HRESULT hr) {
  std::wstring tail = L"\n\nHRESULT: 0x";
  AppendHex8(tail, hr);
  // The tail has 21 characters, which leaves 256 - 1 - 21 = 234 for the text.
  const std::size_t room = ErrorBoxTextCapacity - 1 - tail.size();
  std::wstring box(text.substr(0, room));
  box += tail;
  return box;
}
