/*
 * Wraps a Win32 file handle and turns its errors into HRESULTs; Create must succeed before Write
 * is called.
 */
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

// A file written from the start, closed at scope end.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // An existing file is emptied, and share mode 0 keeps others from opening it until the handle
  // closes.
  HRESULT Create(const std::wstring& path) {
    file_ = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file_ == INVALID_HANDLE_VALUE ? HRESULT_FROM_WIN32(GetLastError()) : S_OK;
  }
  HRESULT Write(const void* data, std::size_t bytes) {
    DWORD written = 0;
    if (!WriteFile(file_, data, static_cast<DWORD>(bytes), &written, nullptr)) return HRESULT_FROM_WIN32(GetLastError());
    // A short write counts as a failure too.
    return written == bytes ? S_OK : E_FAIL;
  }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
};
