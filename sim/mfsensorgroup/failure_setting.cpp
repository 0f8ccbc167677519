/*
 * Looks up the HRESULT that a named call should return, reading the environment afresh each time.
 */
#include "sim/mfsensorgroup/failure_setting.h"

#include <cwchar>
#include <string>

HRESULT InjectedFailure(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD length = GetEnvironmentVariableW(L"VIRETA_SIM_MFSENSORGROUP_FAIL", value, 1024);
  // An unset or empty variable, or one too long for the buffer, injects nothing.
  if (length == 0 || length >= 1024) {
    return S_OK;
  }
  const std::wstring setting(value, length);
  const std::wstring wanted = std::wstring(name) + L"=";
  std::size_t start = 0;
  while (start <= setting.size()) {
    std::size_t end = setting.find(L',', start);
    if (end == std::wstring::npos) end = setting.size();
    const std::wstring entry = setting.substr(start, end - start);
    // Comparing the "=" as well keeps "AddProfile" from matching an "AddProfileFilter" entry. The
    // first match wins.
    if (entry.compare(0, wanted.size(), wanted) == 0) {
      return static_cast<HRESULT>(std::wcstoul(entry.c_str() + wanted.size(), nullptr, 16));
    }
    start = end + 1;
  }
  return S_OK;
}
