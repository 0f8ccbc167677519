#pragma once
// Stands in for the receiver's capture object until snapshots and recordings are built: the
// same operations, nothing captured. Snapshots and starts answer E_NOTIMPL; nothing ever records.
#include <windows.h>

#include <cstdint>
#include <string>

class MediaRecorder {
 public:
  HRESULT SaveSnapshot(const std::uint8_t*, std::uint32_t, std::uint32_t, std::uint32_t, std::wstring*) {
    return E_NOTIMPL;
  }
  HRESULT StartRecording(std::uint32_t, std::uint32_t, std::wstring*) { return E_NOTIMPL; }
  HRESULT WriteFrame(const std::uint8_t*, std::uint32_t) { return S_FALSE; }
  HRESULT StopRecording(std::wstring*) { return S_FALSE; }
  bool IsRecording() const { return false; }
};
