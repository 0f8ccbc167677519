/*
 * Keeps a file mapped and publishes frames into it. Publish checks its arguments, opens the file
 * on first use and hands the copy to the sequence-counter protocol; later calls reuse the view. A
 * non-null view is the mark of being open.
 */
#include "frame_buffer/shared_frame_writer.h"

#include <string>

#include "common/hresult.h"
#include "common/product_paths.h"
#include "frame_buffer/mapped_file_close.h"
#include "frame_buffer/shared_frame_protocol.h"

namespace {

std::uint64_t SystemTick() { return GetTickCount64(); }

HRESULT LastErrorResult() { return HresultFromWin32(GetLastError()); }

}  // namespace

HRESULT SharedFrameWriter::Open() {
  if (view != nullptr) {
    return S_OK;
  }
  const std::wstring path = SharedFrameBufferPath();
  // Only this last folder is created; its parent must already exist.
  const std::wstring folder = path.substr(0, path.find_last_of(L"\\/"));
  if (!CreateDirectoryW(folder.c_str(), nullptr)) {
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) {
      return HresultFromWin32(error);
    }
  }

  // OPEN_ALWAYS keeps the contents of an existing file, and the share modes let a reader hold it
  // open too.
  file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return LastErrorResult();
  }

  HRESULT hr = S_OK;
  LARGE_INTEGER size{};
  size.QuadPart = SharedFrameFileBytes;
  // The length must be set first, because a mapping of size 0 takes the file's current length.
  if (!SetFilePointerEx(file, size, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    hr = LastErrorResult();
  } else if ((mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr)) == nullptr) {
    hr = LastErrorResult();
  } else if ((view = static_cast<std::uint8_t*>(
                  MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, SharedFrameFileBytes))) == nullptr) {
    hr = LastErrorResult();
  }
  if (FAILED(hr)) {
    // Resets all three members, so a later Open starts again.
    Close();
    return hr;
  }

  // A valid header is kept, and with it the last published frame.
  if (!IsSharedFrameHeaderValid(view)) {
    ResetSharedFrameBuffer(view);
  }
  return S_OK;
}

HRESULT SharedFrameWriter::Publish(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t width,
                                   std::uint32_t height) {
  // The protocol copies unchecked: 1280x720 must come with exactly 1,382,400 bytes.
  if (data == nullptr || !IsSharedFrameSize(width, height) || bytes != Nv12FrameBytes(width, height) ||
      bytes > SharedFrameSlotBytes) {
    return E_INVALIDARG;
  }
  const HRESULT hr = Open();
  if (FAILED(hr)) {
    return hr;
  }
  PublishSharedFrame(view, data, bytes, width, height, &SystemTick);
  return S_OK;
}

void SharedFrameWriter::Close() {
  CloseMappedFile(file, mapping, view);
}
