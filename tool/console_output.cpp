#include "tool/console_output.h"

#include <iostream>
#include <string_view>

namespace {

constexpr DWORD ChunkChars = 8192;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The next piece of `text` to write, never splitting a surrogate pair.
DWORD NextChunk(std::wstring_view text) {
  DWORD chunk = text.size() < ChunkChars ? static_cast<DWORD>(text.size()) : ChunkChars;
  if (chunk < text.size() && IsHighSurrogate(text[chunk - 1])) --chunk;
  return chunk;
}

bool WriteConsoleText(HANDLE handle, std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(handle, text.data(), NextChunk(text), &written, nullptr) || written == 0) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

bool WriteUtf8(HANDLE handle, std::wstring_view text) {
  while (!text.empty()) {
    const DWORD chunk = NextChunk(text);
    char bytes[ChunkChars * 3];
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(chunk), bytes,
                                         static_cast<int>(sizeof bytes), nullptr, nullptr);
    if (size <= 0) {
      return false;
    }
    for (int done = 0; done < size;) {
      DWORD written = 0;
      if (!WriteFile(handle, bytes + done, static_cast<DWORD>(size - done), &written, nullptr) || written == 0) {
        return false;
      }
      done += static_cast<int>(written);
    }
    text.remove_prefix(chunk);
  }
  return true;
}

}  // namespace

ConsoleStreamBuffer::ConsoleStreamBuffer(HANDLE handle) : handle_(handle) {
  DWORD mode = 0;
  console_ = GetConsoleMode(handle, &mode) != FALSE;
}

ConsoleStreamBuffer::~ConsoleStreamBuffer() { WritePending(true); }

ConsoleStreamBuffer::int_type ConsoleStreamBuffer::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) {
    return traits_type::not_eof(ch);
  }
  const wchar_t c = traits_type::to_char_type(ch);
  return Append(&c, 1) ? ch : traits_type::eof();
}

std::streamsize ConsoleStreamBuffer::xsputn(const char_type* text, std::streamsize count) {
  return count <= 0 || Append(text, static_cast<std::size_t>(count)) ? count : 0;
}

int ConsoleStreamBuffer::sync() { return WritePending(false) ? 0 : -1; }

bool ConsoleStreamBuffer::Append(const wchar_t* text, std::size_t count) {
  bool lineEnded = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (text[i] == L'\n') {
      pending_ += L'\r';
      lineEnded = true;
    }
    pending_ += text[i];
  }
  // Whole lines go out at once, so a long command shows its progress as it goes.
  return !lineEnded || WritePending(false);
}

bool ConsoleStreamBuffer::WritePending(bool all) {
  std::size_t length = pending_.size();
  if (!all && length > 0 && IsHighSurrogate(pending_[length - 1])) --length;
  if (length == 0) {
    return true;
  }
  const std::wstring_view text(pending_.data(), length);
  const bool written = console_ ? WriteConsoleText(handle_, text) : WriteUtf8(handle_, text);
  pending_.erase(0, length);
  return written;
}

ConsoleOutputScope::ConsoleOutputScope()
    : out_(GetStdHandle(STD_OUTPUT_HANDLE)),
      err_(GetStdHandle(STD_ERROR_HANDLE)),
      oldOut_(std::wcout.rdbuf(&out_)),
      oldErr_(std::wcerr.rdbuf(&err_)) {}

ConsoleOutputScope::~ConsoleOutputScope() {
  std::wcout.flush();
  std::wcerr.flush();
  std::wcout.rdbuf(oldOut_);
  std::wcerr.rdbuf(oldErr_);
}
