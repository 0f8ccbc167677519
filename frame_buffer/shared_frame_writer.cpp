#include "frame_buffer/shared_frame_writer.h"

#include <string>

#include "common/hresult.h"
#include "common/product_folder.h"
#include "common/product_paths.h"
#include "frame_buffer/mapped_file_close.h"

namespace {

HRESULT LastErrorResult() { return HresultFromWin32(GetLastError()); }

// The writers' turn: an exclusive lock of one byte at offset 2^62. No file system lets a file
// grow that long, so the byte never meets a read, a write or a length change of the file
// (readers map the file and never lock; a mapped view ignores locks anyway), and it stays a
// positive signed offset for every implementation. The system drops the lock when the
// holder's handle closes, a killed process's included.
constexpr DWORD PublishLockOffsetHigh = 0x40000000;

template <typename Step>
HRESULT WithPublishLock(HANDLE file, Step step) {
  OVERLAPPED range = {};
  range.OffsetHigh = PublishLockOffsetHigh;
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &range)) {
    return LastErrorResult();
  }
  step();
  UnlockFileEx(file, 0, 1, 0, &range);
  return S_OK;
}

}  // namespace

HRESULT SharedFrameWriter::Open() {
  if (view != nullptr) {
    return S_OK;
  }
  const std::wstring path = SharedFrameBufferPath();
  const std::wstring folder = path.substr(0, path.find_last_of(L"\\/"));
  HRESULT hr = CreateProductFolder(folder.c_str());
  if (FAILED(hr)) {
    return hr;
  }

  file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return LastErrorResult();
  }

  hr = S_OK;
  LARGE_INTEGER size{};
  size.QuadPart = SharedFrameFileBytes;
  if (!SetFilePointerEx(file, size, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    hr = LastErrorResult();
  } else if ((mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr)) == nullptr) {
    hr = LastErrorResult();
  } else if ((view = static_cast<std::uint8_t*>(
                  MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, SharedFrameFileBytes))) == nullptr) {
    hr = LastErrorResult();
  } else {
    // Under the lock: another writer's publish in progress leaves its size fields torn for a
    // moment, which must not pass for an invalid header and wipe the file under it.
    hr = WithPublishLock(file, [this] {
      if (!IsSharedFrameHeaderValid(view)) {
        ResetSharedFrameBuffer(view);
      }
    });
  }
  if (FAILED(hr)) {
    Close();
    return hr;
  }
  return S_OK;
}

HRESULT SharedFrameWriter::Publish(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t width,
                                   std::uint32_t height) {
  if (data == nullptr || !IsSharedFrameSize(width, height) || bytes != Nv12FrameBytes(width, height) ||
      bytes > SharedFrameSlotBytes) {
    return E_INVALIDARG;
  }
  const HRESULT hr = Open();
  if (FAILED(hr)) {
    return hr;
  }
  return WithPublishLock(file, [&] { PublishSharedFrame(view, data, bytes, width, height, tick); });
}

void SharedFrameWriter::Close() {
  CloseMappedFile(file, mapping, view);
}
