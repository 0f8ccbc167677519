/*
 * Asks Windows for the size first, terminating null included, then reads the text and trims the
 * string to its length.
 */
#include "sim/webview2/environment_variable.h"

#include <windows.h>

namespace vireta::sim {

std::wstring EnvironmentVariable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

}  // namespace vireta::sim
