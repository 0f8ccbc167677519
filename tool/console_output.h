#pragma once
#include <windows.h>

#include <cstddef>
#include <streambuf>
#include <string>

// Wide text to one standard handle: WriteConsoleW when the handle is a console, UTF-8 bytes
// when it is redirected, each line feed as CR LF. Unlike the runtime's own stream buffers it
// has no character it cannot write, so one odd name never silences the lines after it.
class ConsoleStreamBuffer final : public std::wstreambuf {
 public:
  explicit ConsoleStreamBuffer(HANDLE handle);
  ~ConsoleStreamBuffer() override;
  ConsoleStreamBuffer(const ConsoleStreamBuffer&) = delete;
  ConsoleStreamBuffer& operator=(const ConsoleStreamBuffer&) = delete;

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char_type* text, std::streamsize count) override;
  int sync() override;

 private:
  bool Append(const wchar_t* text, std::size_t count);
  // Writes what is pending; keeps a trailing high surrogate back for its pair unless `all`.
  bool WritePending(bool all);

  HANDLE handle_;
  bool console_;
  std::wstring pending_;
};

// Sends std::wcout and std::wcerr through a ConsoleStreamBuffer on the process's standard
// output and standard error while it lives: the tool's one way to the console.
class ConsoleOutputScope {
 public:
  ConsoleOutputScope();
  ~ConsoleOutputScope();
  ConsoleOutputScope(const ConsoleOutputScope&) = delete;
  ConsoleOutputScope& operator=(const ConsoleOutputScope&) = delete;

 private:
  ConsoleStreamBuffer out_;
  ConsoleStreamBuffer err_;
  std::wstreambuf* oldOut_;
  std::wstreambuf* oldErr_;
};
