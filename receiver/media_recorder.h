#pragma once
// MediaRecorder, the receiver's capture object: JPEG snapshots of a converted picture and one
// MP4 (H.264) recording at a time. UI thread only; no member takes a lock.
#include <windows.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "receiver/capture_file_path.h"

// Opens the sink writer of a new recording on `path`.
using SinkWriterFactory = std::function<HRESULT(const wchar_t* path, IMFSinkWriter** writer)>;
// Milliseconds since an arbitrary start, as GetTickCount64 gives them.
using RecordingTickSource = std::function<std::uint64_t()>;
// The local time that names a new capture file.
using CaptureTimeSource = std::function<CaptureLocalTime()>;

// MFCreateSinkWriterFromURL on `path`, no byte stream, no attributes: the container follows
// from the extension.
HRESULT CreateSinkWriterForPath(const wchar_t* path, IMFSinkWriter** writer);
// GetTickCount64.
std::uint64_t ReadSystemTick();

class MediaRecorder {
 public:
  MediaRecorder() = default;
  ~MediaRecorder();  // finalises an open recording, result ignored
  MediaRecorder(const MediaRecorder&) = delete;
  MediaRecorder& operator=(const MediaRecorder&) = delete;

  // A JPEG of the NV12 picture in Pictures\Vireta. Once the file is claimed, *snapshotPath holds
  // its path whatever the later steps return; a failure that left the file empty removes it.
  // Touches no recording member.
  HRESULT SaveSnapshot(const std::uint8_t* nv12, std::uint32_t byteCount, std::uint32_t width,
                       std::uint32_t height, std::wstring* snapshotPath);

  // 0x800700B7 while a recording is open; the path (may be null) is filled only on success. A
  // failed start removes the file it claimed while that is still empty.
  HRESULT StartRecording(std::uint32_t width, std::uint32_t height, std::wstring* recordingPath);
  // S_FALSE when idle; E_INVALIDARG unless exactly width * height * 3 / 2 bytes; else the
  // WriteSample result. A failure leaves the recording open.
  HRESULT WriteFrame(const std::uint8_t* nv12, std::uint32_t byteCount);
  // S_FALSE when idle; else the Finalize result, the recording closed and its path handed back
  // (may be null) whatever Finalize returned.
  HRESULT StopRecording(std::wstring* recordingPath);
  bool IsRecording() const { return writer != nullptr; }

  // Test seams: where the sink writer comes from and what the clocks read.
  void SetSinkWriterFactoryForTesting(SinkWriterFactory factory) { createSinkWriter = std::move(factory); }
  void SetTickSourceForTesting(RecordingTickSource ticks) { tickSource = std::move(ticks); }
  void SetCaptureTimeSourceForTesting(CaptureTimeSource times) { captureTimeSource = std::move(times); }

 private:
  // The sink writer of a new recording on `path`, its stream and input type set and writing
  // begun; `opened` and `openedStream` are assigned only on success.
  HRESULT OpenSinkWriter(std::uint32_t recordingWidth, std::uint32_t recordingHeight,
                         Microsoft::WRL::ComPtr<IMFSinkWriter>* opened, DWORD* openedStream);

  Microsoft::WRL::ComPtr<IMFSinkWriter> writer;  // non-null exactly while recording
  DWORD streamIndex = 0;
  std::uint32_t width = 0;   // 0 when idle
  std::uint32_t height = 0;  // 0 when idle
  std::uint64_t startTick = 0;
  std::int64_t lastSampleTime = -1;  // last sample the writer accepted; -1 before the first
  std::wstring path;                 // emptied when the recording stops

  SinkWriterFactory createSinkWriter = CreateSinkWriterForPath;
  RecordingTickSource tickSource = ReadSystemTick;
  CaptureTimeSource captureTimeSource = ReadCaptureLocalTime;
};
