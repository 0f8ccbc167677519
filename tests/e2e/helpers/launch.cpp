// Starts one program with an exact command line and a changed environment, waits for it and
// passes its exit code through. Wine takes some variables (LOCALAPPDATA, TEMP, ProgramData)
// from the prefix, and quotes the arguments it is given, so both come in variables instead:
//   VIRETA_LAUNCH_COMMAND  the child's whole command line, unchanged
//   VIRETA_LAUNCH_ENV      lines NAME=value; an empty value removes the variable
//   VIRETA_LAUNCH_PID_FILE where to write the child's process id, so that a test acts on
//                          this child's windows only
#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/helpers/environment_variable.h"

namespace {

}  // namespace

int wmain() {
  std::wstring command = EnvironmentVariable(L"VIRETA_LAUNCH_COMMAND");
  const std::wstring assignments = EnvironmentVariable(L"VIRETA_LAUNCH_ENV");
  const std::wstring pidFile = EnvironmentVariable(L"VIRETA_LAUNCH_PID_FILE");
  if (command.empty()) return 120;
  size_t start = 0;
  while (start < assignments.size()) {
    size_t end = assignments.find(L'\n', start);
    if (end == std::wstring::npos) end = assignments.size();
    const std::wstring line = assignments.substr(start, end - start);
    const size_t equals = line.find(L'=');
    if (equals != std::wstring::npos && equals > 0) {
      const std::wstring name = line.substr(0, equals);
      const std::wstring value = line.substr(equals + 1);
      SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
    }
    start = end + 1;
  }
  SetEnvironmentVariableW(L"VIRETA_LAUNCH_COMMAND", nullptr);
  SetEnvironmentVariableW(L"VIRETA_LAUNCH_ENV", nullptr);
  SetEnvironmentVariableW(L"VIRETA_LAUNCH_PID_FILE", nullptr);

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::vector<wchar_t> line(command.begin(), command.end());
  line.push_back(L'\0');
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return 121;
  }
  if (!pidFile.empty()) {
    const std::string pid = std::to_string(process.dwProcessId);
    HANDLE file = CreateFileW(pidFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
      CloseHandle(file);
    }
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 122;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(exitCode);
}
