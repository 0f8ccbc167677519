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

// Creates the first free name of `time` in `folder` with CREATE_NEW: the check and the claim are
// one step, so neither another capture nor another program can take the name in between.
HRESULT ClaimCaptureFile(const std::filesystem::path& folder, const CaptureLocalTime& time, const wchar_t* extension,
                         std::wstring* path) {
  for (unsigned number = 1; number <= CaptureFileNamesPerTime; ++number) {
    const std::wstring candidate = (folder / FormatCaptureFileName(time, extension, number)).wstring();
    const HANDLE file =
        CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      *path = candidate;
      return S_OK;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return HresultFromWin32(error);
  }
  return HresultFromWin32(ERROR_FILE_EXISTS);
}

}  // namespace

CaptureLocalTime ReadCaptureLocalTime() {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

HRESULT BuildCaptureFilePath(REFKNOWNFOLDERID folderId, const wchar_t* extension, const CaptureLocalTime& time,
                             std::wstring* path) {
  if (path == nullptr) return E_POINTER;

  PWSTR knownFolder = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(folderId, KF_FLAG_CREATE, nullptr, &knownFolder);
  if (FAILED(hr)) {
    CoTaskMemFree(knownFolder);
    return hr;
  }
  const std::filesystem::path folder = std::filesystem::path(knownFolder) / L"Vireta";
  CoTaskMemFree(knownFolder);

  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return HresultFromFolderError(error);

  return ClaimCaptureFile(folder, time, extension, path);
}

void DiscardEmptyCaptureFile(const std::wstring& path) {
  // The size is read and the deletion set on one handle, so a file that holds data is never
  // removed; sharing everything lets this work while a released writer still holds its handle
  // (the file goes when the last handle closes).
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size = {};
  if (GetFileSizeEx(file, &size) && size.QuadPart == 0) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition));
  }
  CloseHandle(file);
}
