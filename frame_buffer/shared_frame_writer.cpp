#include "frame_buffer/shared_frame_writer.h"

#include <string>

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

OVERLAPPED TurnRange() {
  OVERLAPPED range = {};
  range.OffsetHigh = PublishLockOffsetHigh;
  return range;
}

std::int64_t PerformanceCount() {
  LARGE_INTEGER count{};
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

// The file handle is not overlapped, so a waiting LockFileEx would block without bound: the
// lock is tried without waiting until the deadline, yielding in between. The deadline is
// measured on the performance counter; the tick count and Sleep(1) step in about 15.6 ms on
// Windows, too coarse for the bound.
HRESULT TakeTurn(HANDLE file, bool& waitRanOut) {
  const std::int64_t start = PerformanceCount();
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  const std::int64_t wait = frequency.QuadPart * SharedFrameTurnWaitMs / 1000;
  for (;;) {
    OVERLAPPED range = TurnRange();
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
      waitRanOut = false;
      return S_OK;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION) {
      return HresultFromWin32(error);
    }
    if (waitRanOut || PerformanceCount() - start >= wait) {
      waitRanOut = true;
      return SharedFrameTurnTimedOut;
    }
    SwitchToThread();
  }
}

void EndTurn(HANDLE file) {
  OVERLAPPED range = TurnRange();
  UnlockFileEx(file, 0, 1, 0, &range);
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
  // Under the lock from the length on: an Open that does not get its turn changes nothing, and
  // another writer's publish in progress leaves its size fields torn for a moment, which must
  // not pass for an invalid header and wipe the file under it.
  hr = TakeTurn(file, turnWaitRanOut);
  if (SUCCEEDED(hr)) {
    hr = MapAndCheck();
    EndTurn(file);
  }
  if (FAILED(hr)) {
    Close();
    return hr;
  }
  return S_OK;
}

HRESULT SharedFrameWriter::MapAndCheck() {
  LARGE_INTEGER size{};
  size.QuadPart = SharedFrameFileBytes;
  if (!SetFilePointerEx(file, size, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    return LastErrorResult();
  }
  if ((mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr)) == nullptr) {
    return LastErrorResult();
  }
  if ((view = static_cast<std::uint8_t*>(
           MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, SharedFrameFileBytes))) == nullptr) {
    return LastErrorResult();
  }
  if (!IsSharedFrameHeaderValid(view)) {
    ResetSharedFrameBuffer(view);
  }
  return S_OK;
}

HRESULT SharedFrameWriter::Publish(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t width,
                                   std::uint32_t height) {
  if (data == nullptr || !IsSharedFrameSize(width, height) || bytes != Nv12FrameBytes(width, height) ||
      bytes > SharedFrameSlotBytes) {
    return E_INVALIDARG;
  }
  HRESULT hr = Open();
  if (FAILED(hr)) {
    return hr;
  }
  hr = TakeTurn(file, turnWaitRanOut);
  if (FAILED(hr)) {
    return hr;
  }
  PublishSharedFrame(view, data, bytes, width, height, tick);
  EndTurn(file);
  return S_OK;
}

void SharedFrameWriter::Close() {
  CloseMappedFile(file, mapping, view);
}
