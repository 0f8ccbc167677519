/*
 * Saves a luma plane as a BMP in the temporary folder.
 */
#include "tool/snapshot_file.h"

#include <fstream>

#include "common/hresult.h"
#include "tool/luma_bmp.h"

HRESULT WriteLumaBmp(const std::vector<std::uint8_t>& luma, std::uint32_t width, std::uint32_t height,
                     std::wstring* path) {
  if (path == nullptr || luma.size() < static_cast<std::uint64_t>(width) * height) {
    return E_INVALIDARG;
  }
  wchar_t folder[MAX_PATH];
  // On success the length leaves out the terminating null; for a buffer that is too small it is
  // the size needed, so a large value means failure.
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  if (length == 0 || length > MAX_PATH - 1) {
    // A folder too long for the buffer sets no error code; it must not read as success.
    const DWORD error = GetLastError();
    return HresultFromWin32(error != ERROR_SUCCESS ? error : ERROR_INSUFFICIENT_BUFFER);
  }
  *path = std::wstring(folder, length) + L"vireta-snapshot.bmp";

  std::vector<std::uint8_t> bmp;
  // Encoded before the file is opened, so a failed encoding does not truncate an earlier snapshot.
  const HRESULT hr = EncodeLumaBmp(luma, width, height, &bmp);
  if (FAILED(hr)) {
    return hr;
  }
  std::ofstream file(path->c_str(), std::ios::binary | std::ios::trunc);
  if (!file) {
    return HresultFromWin32(ERROR_OPEN_FAILED);
  }
  file.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  // Closing flushes the buffered bytes, so the check below also catches a write that fails only
  // then.
  file.close();
  return file.fail() ? E_FAIL : S_OK;
}
