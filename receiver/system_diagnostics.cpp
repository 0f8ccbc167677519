/*
 * Answers two questions about the system afresh on each call, caching nothing. A failed lookup
 * comes back as an empty optional or false, without an error code.
 */
#include "receiver/system_diagnostics.h"

#include <windows.h>

#include <string>

#include "common/camera_identity.h"

namespace {

using RtlGetVersionFunction = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);

}  // namespace

std::optional<WindowsVersion> ReadWindowsVersion() {
  // This adds no reference to the module, so there is nothing to free.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return std::nullopt;
  auto rtlGetVersion =
      reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (rtlGetVersion == nullptr) return std::nullopt;
  RTL_OSVERSIONINFOW info = {};
  // RtlGetVersion requires the structure's size to be filled in before the call.
  info.dwOSVersionInfoSize = sizeof(info);
  if (rtlGetVersion(&info) != 0) return std::nullopt;
  return WindowsVersion{info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
}

bool IsVirtualCameraClassRegistered() {
  const std::wstring key = std::wstring(L"SOFTWARE\\Classes\\CLSID\\") + VirtualCameraSourceId + L"\\InprocServer32";
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &handle) != ERROR_SUCCESS) {
    return false;
  }
  // Only the successful open yields a handle to close.
  RegCloseKey(handle);
  return true;
}
