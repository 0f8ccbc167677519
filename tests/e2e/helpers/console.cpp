// Runs one program in a console and prints what it wrote there, for the end-to-end tests:
//   vireta_e2e_console out|err   with VIRETA_CONSOLE_COMMAND the child's whole command line
// The chosen stream of the child is a console of this helper's making, the other one the
// null device; afterwards the console's lines, trailing blanks cut, go to this helper's
// standard output in UTF-8, each followed by a line feed. Passes the child's exit code
// through; 120 and up when the console or the child could not be made.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/helpers/environment_variable.h"

namespace {

void WriteUtf8(HANDLE to, const std::wstring& text) {
  if (text.empty()) return;
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(to, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

HANDLE Inheritable(const wchar_t* name, DWORD access) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  return CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = EnvironmentVariable(L"VIRETA_CONSOLE_COMMAND");
  const std::wstring stream = argc == 2 ? argv[1] : L"";
  if (command.empty() || (stream != L"out" && stream != L"err")) return 120;
  SetEnvironmentVariableW(L"VIRETA_CONSOLE_COMMAND", nullptr);

  // AllocConsole replaces the standard handles; the report goes where ours went.
  const HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
  FreeConsole();
  if (!AllocConsole()) return 121;
  const HANDLE screen = Inheritable(L"CONOUT$", GENERIC_READ | GENERIC_WRITE);
  const HANDLE input = Inheritable(L"CONIN$", GENERIC_READ | GENERIC_WRITE);
  const HANDLE nul = Inheritable(L"NUL", GENERIC_WRITE);
  if (screen == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE || nul == INVALID_HANDLE_VALUE) return 122;

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = stream == L"out" ? screen : nul;
  startup.hStdError = stream == L"err" ? screen : nul;
  PROCESS_INFORMATION process = {};
  std::vector<wchar_t> line(command.begin(), command.end());
  line.push_back(L'\0');
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    return 123;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 124;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  CONSOLE_SCREEN_BUFFER_INFO info = {};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return 125;
  // Up to the cursor's row: a program that ended its last line left the cursor below it.
  for (SHORT row = 0; row < info.dwCursorPosition.Y; ++row) {
    std::wstring text(info.dwSize.X, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, text.data(), info.dwSize.X, COORD{0, row}, &read);
    text.resize(read);
    text.erase(text.find_last_not_of(L' ') + 1);
    WriteUtf8(report, text + L"\n");
  }
  return static_cast<int>(exitCode);
}
