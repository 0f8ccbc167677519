// The tool's one way to the console: std::wcout and std::wcerr routed to the standard
// handles, read back from a pipe (as when redirected) and from a real console.
#include <gtest/gtest.h>
#include <windows.h>

#include <iostream>
#include <string>

#include "tool/console_output.h"

namespace {

// A standard handle pointed elsewhere for the test's scope.
class ScopedStdHandle {
 public:
  ScopedStdHandle(DWORD which, HANDLE handle) : which_(which), old_(GetStdHandle(which)) { SetStdHandle(which, handle); }
  ~ScopedStdHandle() { SetStdHandle(which_, old_); }
  ScopedStdHandle(const ScopedStdHandle&) = delete;
  ScopedStdHandle& operator=(const ScopedStdHandle&) = delete;

 private:
  DWORD which_;
  HANDLE old_;
};

class Pipe {
 public:
  Pipe() { EXPECT_TRUE(CreatePipe(&read_, &write_, nullptr, 1 << 16)); }
  ~Pipe() {
    CloseWriteEnd();
    CloseHandle(read_);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  HANDLE write() const { return write_; }
  // Everything written, once the writer is done.
  std::string ReadAll() {
    CloseWriteEnd();
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(read_, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    return bytes;
  }

 private:
  void CloseWriteEnd() {
    if (write_ != nullptr) CloseHandle(write_);
    write_ = nullptr;
  }
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

TEST(ConsoleOutputTest, RedirectedStreamsGetUtf8AndEveryLaterLine) {
  Pipe out, err;
  {
    ScopedStdHandle outHandle(STD_OUTPUT_HANDLE, out.write());
    ScopedStdHandle errHandle(STD_ERROR_HANDLE, err.write());
    ConsoleOutputScope console;
    std::wcout << L"  [0] Integrated Camera\u2122\n" << L"  [" << 1 << L"] Vireta Virtual Camera\n";
    std::wcerr << L"Unknown command: x\u2122y\n";
    // Standard error writes after every insertion: a pair split between two of them stays whole.
    std::wcerr << L"C:\\Users\\Zo\u00EB\\\xD83D";
    std::wcerr << L"\xDCF7\n";
    std::wcerr << L"plain\n";
  }
  EXPECT_EQ("  [0] Integrated Camera\xE2\x84\xA2\r\n  [1] Vireta Virtual Camera\r\n", out.ReadAll());
  EXPECT_EQ("Unknown command: x\xE2\x84\xA2y\r\nC:\\Users\\Zo\xC3\xAB\\\xF0\x9F\x93\xB7\r\nplain\r\n", err.ReadAll());
  EXPECT_TRUE(std::wcout.good());
  EXPECT_TRUE(std::wcerr.good());
}

// The first `count` rows of `screen`, trailing blanks cut.
std::wstring ScreenRows(HANDLE screen, SHORT count) {
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  EXPECT_TRUE(GetConsoleScreenBufferInfo(screen, &info));
  std::wstring rows;
  for (SHORT row = 0; row < count; ++row) {
    std::wstring text(info.dwSize.X, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, text.data(), info.dwSize.X, COORD{0, row}, &read);
    text.resize(read);
    text.erase(text.find_last_not_of(L' ') + 1);
    rows += text + L"|";
  }
  return rows;
}

TEST(ConsoleOutputTest, AConsoleGetsTheCharactersThemselves) {
  // A console of the test's own; the test runner's output keeps its handles.
  const HANDLE oldOut = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE oldErr = GetStdHandle(STD_ERROR_HANDLE);
  const HANDLE oldIn = GetStdHandle(STD_INPUT_HANDLE);
  FreeConsole();
  ASSERT_TRUE(AllocConsole());
  const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, screen);
  {
    ScopedStdHandle errHandle(STD_ERROR_HANDLE, screen);
    ConsoleOutputScope console;
    std::wcerr << L"Unknown command: x\u2122y\n" << L"plain\n";
  }
  EXPECT_EQ(L"Unknown command: x\u2122y|plain||", ScreenRows(screen, 3));
  CloseHandle(screen);
  FreeConsole();
  SetStdHandle(STD_OUTPUT_HANDLE, oldOut);
  SetStdHandle(STD_ERROR_HANDLE, oldErr);
  SetStdHandle(STD_INPUT_HANDLE, oldIn);
}

}  // namespace
