/*
 * Tests the virtual camera as an application would use it: finds it among the video devices, reads
 * NV12 frames through a source reader and hashes them. The test passes when enough frames arrived
 * and the first and last hash differ. CapturedFrames carries the counts, hashes and optional luma
 * from the reading step to the reporting step, so reporting needs no live source.
 */
#include "tool/capture_test.h"

#include <mfapi.h>
#include <mferror.h>
#include <mfreadwrite.h>
#include <wrl/client.h>

#include <iostream>
#include <string>
#include <string_view>

#include "common/camera_identity.h"
#include "tool/device_list.h"
#include "tool/frame_hash.h"
#include "tool/snapshot_file.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr DWORD FirstVideoStream = static_cast<DWORD>(MF_SOURCE_READER_FIRST_VIDEO_STREAM);

// Walks the native types by index; the loop has no condition of its own and ends on a match, on
// the end of the list or on another error.
HRESULT FindNv12Type(IMFSourceReader* reader, std::uint32_t width, std::uint32_t height, ComPtr<IMFMediaType>* type) {
  for (DWORD index = 0;; ++index) {
    ComPtr<IMFMediaType> candidate;
    const HRESULT hr = reader->GetNativeMediaType(FirstVideoStream, index, &candidate);
    if (hr == MF_E_NO_MORE_TYPES) {
      // The end of the list means that no NV12 type of this size exists, and callers get that as
      // an invalid media type.
      return MF_E_INVALIDMEDIATYPE;
    }
    if (FAILED(hr)) {
      return hr;
    }
    GUID subtype{};
    UINT64 frameSize = 0;
    // A type without a subtype or frame size can't match, so it is skipped and doesn't end the
    // search.
    if (FAILED(candidate->GetGUID(MF_MT_SUBTYPE, &subtype)) || FAILED(candidate->GetUINT64(MF_MT_FRAME_SIZE, &frameSize))) {
      continue;
    }
    // The frame size packs the width into the high 32 bits: 1280x720 is 0x00000500000002D0. The
    // cast must come before the shift, since a 32-bit value can't be shifted by 32.
    if (subtype == MFVideoFormat_NV12 && frameSize == ((static_cast<UINT64>(width) << 32) | height)) {
      *type = std::move(candidate);
      return S_OK;
    }
  }
}

HRESULT HashSample(IMFSample* sample, std::uint32_t width, std::uint32_t height, bool keepLuma,
                   CapturedFrames* captured) {
  ComPtr<IMFMediaBuffer> buffer;
  HRESULT hr = sample->ConvertToContiguousBuffer(&buffer);
  if (FAILED(hr)) {
    return hr;
  }
  BYTE* data = nullptr;
  DWORD length = 0;
  hr = buffer->Lock(&data, nullptr, &length);
  if (FAILED(hr)) {
    return hr;
  }
  // Hashing and copying happen before Unlock, because `data` may not be used after it.
  const std::uint64_t hash = HashFrameSample(data, length);
  const std::size_t lumaBytes = static_cast<std::size_t>(width) * height;
  // NV12 stores the luma plane first, one byte per pixel: 921600 of the 1382400 bytes at 1280x720.
  // Each frame overwrites the one before, so the last kept frame ends up in the snapshot.
  if (keepLuma && length >= lumaBytes) {
    captured->luma.assign(data, data + lumaBytes);
  }
  hr = buffer->Unlock();
  if (FAILED(hr)) {
    return hr;
  }
  // The hashes and the count are updated only after Unlock succeeded.
  captured->lastHash = hash;
  if (captured->frames == 0) {
    captured->firstHash = hash;
  }
  ++captured->frames;
  return S_OK;
}

bool BeginsWithFriendlyName(const std::wstring& name) {
  return std::wstring_view(name).starts_with(VirtualCameraFriendlyName);
}

}  // namespace

HRESULT ReadCaptureFrames(IMFMediaSource* source, std::uint32_t width, std::uint32_t height, bool keepLuma,
                          CapturedFrames* captured) {
  if (source == nullptr || captured == nullptr) {
    return E_POINTER;
  }
  *captured = CapturedFrames{};
  ComPtr<IMFSourceReader> reader;
  HRESULT hr = MFCreateSourceReaderFromMediaSource(source, nullptr, &reader);
  if (FAILED(hr)) {
    return hr;
  }
  // A source may offer its stream deselected, as a new presentation descriptor of this
  // system's own source does; the reader would then start it with nothing to deliver.
  hr = reader->SetStreamSelection(FirstVideoStream, TRUE);
  if (FAILED(hr)) {
    return hr;
  }
  ComPtr<IMFMediaType> type;
  hr = FindNv12Type(reader.Get(), width, height, &type);
  if (FAILED(hr)) {
    return hr;
  }
  hr = reader->SetCurrentMediaType(FirstVideoStream, nullptr, type.Get());
  if (FAILED(hr)) {
    return hr;
  }

  while (captured->frames < CaptureFrameCount) {
    DWORD streamIndex = 0;
    DWORD flags = 0;
    LONGLONG timestamp = 0;
    ComPtr<IMFSample> sample;
    hr = reader->ReadSample(FirstVideoStream, 0, &streamIndex, &flags, &timestamp, &sample);
    if (FAILED(hr)) {
      return hr;
    }
    if (flags & MF_SOURCE_READERF_ERROR) {
      return E_FAIL;
    }
    // ReadSample can succeed without a sample, for instance at a gap in the stream; such a read
    // counts towards the limit below but not as a frame.
    if (sample) {
      hr = HashSample(sample.Get(), width, height, keepLuma, captured);
      if (FAILED(hr)) {
        return hr;
      }
      if (captured->frames < CaptureFrameCount) {
        Sleep(34);
      }
    }
    // Bounds the loop when a source keeps answering without samples. The function then still
    // returns S_OK, and ReportCapturedFrames turns the short count into an error.
    if (++captured->reads == CaptureReadLimit) {
      break;
    }
  }
  return S_OK;
}

HRESULT ReportCapturedFrames(const CapturedFrames& captured, bool snapshot, std::uint32_t width,
                             std::uint32_t height) {
  if (captured.frames < CaptureFrameCount) {
    return MF_E_END_OF_STREAM;
  }
  std::wcout << L"Captured " << captured.frames << L" NV12 frames at " << width << L"x" << height << L".\n";
  // std::hex stays set on the stream, so std::dec restores it for later output.
  std::wcout << L"Frame hashes: 0x" << std::hex << captured.firstHash << L" -> 0x" << captured.lastHash << std::dec
             << L"\n";
  if (captured.firstHash == captured.lastHash) {
    std::wcerr << L"Frames were readable but did not change.\n";
    return E_FAIL;
  }
  std::wcout << L"Dynamic frame test: OK\n";
  if (snapshot) {
    std::wstring path;
    // `luma` is filled only if the frames were read with keepLuma; RunCaptureTest passes the same
    // flag to both steps.
    const HRESULT hr = WriteLumaBmp(captured.luma, width, height, &path);
    if (FAILED(hr)) {
      return hr;
    }
    std::wcout << L"Snapshot: " << path << L"\n";
  }
  return S_OK;
}

HRESULT RunCaptureTest(bool snapshot, std::uint32_t width, std::uint32_t height) {
  VideoDeviceList devices;
  HRESULT hr = EnumerateVideoDevices(&devices);
  if (FAILED(hr)) {
    return hr;
  }
  // A borrowed pointer: `devices` holds the reference and must stay alive while this is used.
  IMFActivate* device = nullptr;
  for (const auto& candidate : devices) {
    // A prefix match also accepts a device name that has more text after the friendly name.
    if (BeginsWithFriendlyName(GetFriendlyName(candidate.Get()))) {
      device = candidate.Get();
      break;
    }
  }
  if (device == nullptr) {
    std::wcerr << L"Vireta Virtual Camera was not enumerated.\n";
    return MF_E_NOT_FOUND;
  }

  ComPtr<IMFMediaSource> source;
  hr = device->ActivateObject(IID_PPV_ARGS(&source));
  if (FAILED(hr)) {
    return hr;
  }
  CapturedFrames captured;
  hr = ReadCaptureFrames(source.Get(), width, height, snapshot, &captured);
  if (FAILED(hr)) {
    return hr;
  }
  source->Shutdown();
  device->ShutdownObject();
  return ReportCapturedFrames(captured, snapshot, width, height);
}
