/*
 * Reads the test settings from the environment on each use, so a change takes effect at the next
 * call, and builds the log lines and registry paths from them.
 */
#include "sim/mfsensorgroup/virtual_camera_settings.h"

#include <cstdio>
#include <cwchar>

namespace sim {

std::wstring SettingValue(const wchar_t* name) {
  wchar_t buffer[4096];
  const DWORD length = GetEnvironmentVariableW(name, buffer, 4096);
  // A length of 4096 or more is the size that would be needed, not text in the buffer, so a value
  // that long counts as unset.
  return length > 0 && length < 4096 ? std::wstring(buffer, length) : std::wstring();
}

void LogCall(const std::wstring& line) {
  const std::wstring path = SettingValue(L"VIRETA_SIM_VIRTUAL_CAMERA_LOG");
  if (path.empty()) return;
  // Opened and closed for each line, so earlier lines survive a crash. Binary mode keeps the bare
  // line feed.
  FILE* file = _wfopen(path.c_str(), L"ab");
  if (file == nullptr) return;
  // ASCII is all that the tests compare; other characters become '?'.
  std::string narrow;
  for (wchar_t c : line) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  narrow.push_back('\n');
  std::fwrite(narrow.data(), 1, narrow.size(), file);
  std::fclose(file);
}

std::wstring HresultText(HRESULT hr) {
  wchar_t text[16];
  std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

std::wstring StateKeyPath(const std::wstring& sourceId) {
  std::wstring root = SettingValue(L"VIRETA_SIM_VIRTUAL_CAMERA_KEY");
  if (root.empty()) root = L"Software\\Vireta\\SimVirtualCameras";
  return root + L"\\" + sourceId;
}

}  // namespace sim
