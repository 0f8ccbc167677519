#include "media_source/media_types.h"

#include <mfapi.h>
#include <windows.h>
#include <wrl/client.h>

#include "media_source/quality_preference.h"

using Microsoft::WRL::ComPtr;

namespace vireta {

HRESULT CreateNv12MediaType(std::uint32_t width, std::uint32_t height, IMFMediaType** out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = nullptr;
  ComPtr<IMFMediaType> type;
  HRESULT hr = MFCreateMediaType(&type);
  if (FAILED(hr)) return hr;
  hr = type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
  if (FAILED(hr)) return hr;
  hr = type->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_NV12);
  if (FAILED(hr)) return hr;
  hr = type->SetUINT32(MF_MT_INTERLACE_MODE, MFVideoInterlace_Progressive);
  if (FAILED(hr)) return hr;
  hr = type->SetUINT32(MF_MT_ALL_SAMPLES_INDEPENDENT, TRUE);
  if (FAILED(hr)) return hr;
  // Media Foundation packs two 32-bit values into one 64-bit attribute, the first in the upper
  // half: width 1280, height 720. The cast must come before the shift, as shifting a 32-bit value
  // by 32 is undefined.
  hr = type->SetUINT64(MF_MT_FRAME_SIZE, (static_cast<UINT64>(width) << 32) | height);
  if (FAILED(hr)) return hr;
  hr = type->SetUINT64(MF_MT_FRAME_RATE, (static_cast<UINT64>(30) << 32) | 1);
  if (FAILED(hr)) return hr;
  hr = type->SetUINT64(MF_MT_PIXEL_ASPECT_RATIO, (static_cast<UINT64>(1) << 32) | 1);
  if (FAILED(hr)) return hr;
  // 12 bits per pixel at 30 frames per second, in 32-bit arithmetic.
  hr = type->SetUINT32(MF_MT_AVG_BITRATE, static_cast<UINT32>(width * height * 360u));
  if (FAILED(hr)) return hr;
  *out = type.Detach();
  return S_OK;
}

bool Prefers1080p() {
  wchar_t value[260];
  const DWORD length = GetEnvironmentVariableW(L"ProgramData", value, 260);
  wchar_t path[QualityFilePathChars];
  if (!QualityFilePathFor(value, length, path)) {
    return false;
  }
  // Shared for writing: the receiver may rewrite the file at any moment.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  std::uint8_t bytes[16] = {};
  DWORD read = 0;
  const BOOL ok = ReadFile(file, bytes, static_cast<DWORD>(QualityFileReadBytes), &read, nullptr);
  CloseHandle(file);
  return ok && QualityContentPrefers1080p(bytes, read);
}

}  // namespace vireta
