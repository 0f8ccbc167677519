#include "media_source/shared_frame_provider.h"

#include <string>

#include "frame_buffer/mapped_file_close.h"
#include "frame_buffer/shared_frame_header.h"
#include "media_source/shared_frame_path.h"
#include "media_source/shared_frame_reader.h"

namespace vireta {

SharedFrameProvider::~SharedFrameProvider() { Close(); }

HRESULT SharedFrameProvider::FillFrame(std::uint8_t* data, std::int32_t pitch, std::uint32_t bufferLength,
                                       std::uint64_t frameIndex, std::uint32_t width, std::uint32_t height) {
  if (TryReadFrame(data, pitch, bufferLength, width, height)) {
    return S_OK;
  }
  // The generator paints every picture byte, so a torn copy never shows.
  return fallback.FillFrame(data, pitch, bufferLength, frameIndex, width, height);
}

bool SharedFrameProvider::TryReadFrame(std::uint8_t* data, std::int32_t pitch, std::uint32_t bufferLength,
                                       std::uint32_t width, std::uint32_t height) {
  if (!EnsureMapped()) {
    return false;
  }
  if (!HasSharedFrameMagic(view)) {
    Close();
    return false;
  }
  return ReadSharedFrameInto(view, tick, readState, data, pitch, bufferLength, width, height);
}

bool SharedFrameProvider::EnsureMapped() {
  if (view != nullptr) {
    return true;
  }
  const std::uint64_t now = tick();
  if (now - lastOpenAttemptTick < 1000) {
    return false;
  }
  lastOpenAttemptTick = now;

  std::wstring path;
  if (!SharedFrameBufferPathNoThrow(path)) {
    return false;
  }
  file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart < SharedFrameFileBytes) {
    Close();
    return false;
  }
  // Exactly the protocol's bytes, even of a longer file: NTFS refuses to cut a file below a
  // mapped section, and a writer cuts a longer file to this length while we hold it.
  mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, SharedFrameFileBytes, nullptr);
  if (mapping == nullptr) {
    Close();
    return false;
  }
  view = static_cast<const std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, SharedFrameFileBytes));
  if (view == nullptr || !HasSharedFrameMagic(view)) {
    Close();
    return false;
  }
  return true;
}

void SharedFrameProvider::Close() {
  CloseMappedFile(file, mapping, view);
}

}  // namespace vireta
