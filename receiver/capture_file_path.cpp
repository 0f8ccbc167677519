/*
 * Resolves the known folder, makes sure its subfolder exists, and only then reads the clock and
 * joins folder and name. Each step that fails returns its HRESULT before the caller's string is
 * touched. The capture file itself is neither created nor looked for here.
 */
#include "receiver/capture_file_path.h"

#include <objbase.h>
#include <shlobj.h>

#include <filesystem>
#include <system_error>

#include "common/hresult.h"
#include "receiver/capture_file_name.h"

namespace {

// The standard library may report the folder error as a Windows code or as an errno value.
HRESULT HresultFromFolderError(const std::error_code& error) {
  // On Windows the system category carries Win32 codes, so the value passes straight through;
  // other values are read as errno numbers below.
  if (error.category() == std::system_category()) return HresultFromWin32(static_cast<unsigned long>(error.value()));
  switch (static_cast<std::errc>(error.value())) {
    case std::errc::permission_denied: return HresultFromWin32(ERROR_ACCESS_DENIED);
    case std::errc::file_exists:
    case std::errc::not_a_directory: return HresultFromWin32(ERROR_ALREADY_EXISTS);
    case std::errc::no_such_file_or_directory: return HresultFromWin32(ERROR_PATH_NOT_FOUND);
    case std::errc::filename_too_long: return HresultFromWin32(ERROR_FILENAME_EXCED_RANGE);
    case std::errc::no_space_on_device: return HresultFromWin32(ERROR_DISK_FULL);
    default: return E_FAIL;
  }
}

}  // namespace

HRESULT BuildCaptureFilePath(REFKNOWNFOLDERID folderId, const wchar_t* extension, std::wstring* path) {
  if (path == nullptr) return E_POINTER;

  PWSTR knownFolder = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(folderId, KF_FLAG_CREATE, nullptr, &knownFolder);
  if (FAILED(hr)) {
    // The shell requires this buffer to be freed even when the call fails; CoTaskMemFree accepts
    // null.
    CoTaskMemFree(knownFolder);
    return hr;
  }
  const std::filesystem::path folder = std::filesystem::path(knownFolder) / L"Vireta";
  CoTaskMemFree(knownFolder);

  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // Test the error, not the return value, which is also false when the folder already exists.
  if (error) return HresultFromFolderError(error);

  SYSTEMTIME now = {};
  GetLocalTime(&now);
  const CaptureLocalTime time = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                                 now.wMilliseconds};
  *path = (folder / FormatCaptureFileName(time, extension)).wstring();
  return S_OK;
}
