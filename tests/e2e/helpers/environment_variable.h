#pragma once
// The helpers take their settings from variables: Wine quotes the arguments it is given.
#include <windows.h>

#include <string>

// The value of an environment variable of this process; empty when it is not set.
inline std::wstring EnvironmentVariable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}
