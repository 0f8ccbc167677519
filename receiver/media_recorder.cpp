#include "receiver/media_recorder.h"

#include <knownfolders.h>
#include <mfapi.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstring>
#include <vector>

#include "common/hresult.h"
#include "receiver/capture_file_path.h"
#include "receiver/nv12_to_bgr24.h"
#include "receiver/recording_clock.h"

using Microsoft::WRL::ComPtr;

namespace {

// The nominal rate declared in both media types; the actual sample times come from the tick source
// in WriteFrame.
constexpr UINT32 RecordingFrameRate = 30;
constexpr UINT32 WideRecordingBitRate = 10000000;  // 1920 wide or more
constexpr UINT32 RecordingBitRate = 6000000;

// Media Foundation stores sizes and ratios as one 64-bit attribute with the first value on top:
// 1920 x 1080 becomes 0x0000078000000438. The cast must precede the shift, since shifting a 32-bit
// value by 32 is undefined.
std::uint64_t PackPair(std::uint32_t upper, std::uint32_t lower) {
  return (static_cast<std::uint64_t>(upper) << 32) | lower;
}

// The attributes that the stream of the file and the pictures we hand in share; the results of
// the single calls are not checked, a bad type fails at AddStream or SetInputMediaType.
void SetSharedVideoAttributes(IMFMediaType* type, std::uint32_t width, std::uint32_t height) {
  type->SetUINT32(MF_MT_INTERLACE_MODE, MFVideoInterlace_Progressive);
  type->SetUINT64(MF_MT_FRAME_SIZE, PackPair(width, height));
  type->SetUINT64(MF_MT_FRAME_RATE, PackPair(RecordingFrameRate, 1));
  type->SetUINT64(MF_MT_PIXEL_ASPECT_RATIO, PackPair(1, 1));
}

// The NV12 picture as a JPEG through WIC into the file at `path`; every object is released on
// return.
HRESULT WriteJpeg(const std::wstring& path, const std::uint8_t* nv12, std::uint32_t byteCount,
                  std::uint32_t frameWidth, std::uint32_t frameHeight) {
  std::vector<std::uint8_t> bgr;
  HRESULT hr = ConvertNv12ToBgr24(nv12, byteCount, frameWidth, frameHeight, &bgr);
  if (FAILED(hr)) return hr;

  // Declared in the reverse of the release order: the option bag goes first, the factory last.
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;

  hr = CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateStream(&stream);
  if (FAILED(hr)) return hr;
  // Replaces only the empty file that this snapshot claimed.
  hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
  if (FAILED(hr)) return hr;
  hr = factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder);
  if (FAILED(hr)) return hr;
  hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
  if (FAILED(hr)) return hr;
  hr = encoder->CreateNewFrame(&frame, &options);
  if (FAILED(hr)) return hr;
  hr = frame->Initialize(options.Get());
  if (FAILED(hr)) return hr;
  hr = frame->SetSize(frameWidth, frameHeight);
  if (FAILED(hr)) return hr;
  // The encoder may offer another format in place of ours; the bytes are BGR, so that is a failure.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  hr = frame->SetPixelFormat(&format);
  if (FAILED(hr) || !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return E_FAIL;
  hr = frame->WritePixels(frameHeight, frameWidth * 3, static_cast<UINT>(bgr.size()), bgr.data());
  if (FAILED(hr)) return hr;
  hr = frame->Commit();
  if (FAILED(hr)) return hr;
  return encoder->Commit();
}

}  // namespace

HRESULT CreateSinkWriterForPath(const wchar_t* path, IMFSinkWriter** writer) {
  // Replaces only the empty file that this recording claimed.
  return MFCreateSinkWriterFromURL(path, nullptr, nullptr, writer);
}

std::uint64_t ReadSystemTick() { return GetTickCount64(); }

MediaRecorder::~MediaRecorder() {
  if (writer) writer->Finalize();
}

HRESULT MediaRecorder::SaveSnapshot(const std::uint8_t* nv12, std::uint32_t byteCount, std::uint32_t frameWidth,
                                    std::uint32_t frameHeight, std::wstring* snapshotPath) {
  HRESULT hr = BuildCaptureFilePath(FOLDERID_Pictures, L"jpg", captureTimeSource(), snapshotPath);
  if (FAILED(hr)) return hr;
  hr = WriteJpeg(*snapshotPath, nv12, byteCount, frameWidth, frameHeight);
  // Every WIC object is released by now, so the claim can go if nothing was written into it.
  if (FAILED(hr)) DiscardEmptyCaptureFile(*snapshotPath);
  return hr;
}

HRESULT MediaRecorder::StartRecording(std::uint32_t recordingWidth, std::uint32_t recordingHeight,
                                      std::wstring* recordingPath) {
  if (writer) return HresultFromWin32(ERROR_ALREADY_EXISTS);

  HRESULT hr = BuildCaptureFilePath(FOLDERID_Videos, L"mp4", captureTimeSource(), &path);
  if (FAILED(hr)) return hr;

  ComPtr<IMFSinkWriter> newWriter;
  DWORD newStreamIndex = 0;
  hr = OpenSinkWriter(recordingWidth, recordingHeight, &newWriter, &newStreamIndex);
  if (FAILED(hr)) {
    // The writer that failed is released by now.
    DiscardEmptyCaptureFile(path);
    return hr;
  }

  writer = std::move(newWriter);
  streamIndex = newStreamIndex;
  width = recordingWidth;
  height = recordingHeight;
  startTick = tickSource();
  lastSampleTime = NoRecordingSampleTime;
  if (recordingPath != nullptr) *recordingPath = path;
  return S_OK;
}

HRESULT MediaRecorder::OpenSinkWriter(std::uint32_t recordingWidth, std::uint32_t recordingHeight,
                                      ComPtr<IMFSinkWriter>* opened, DWORD* openedStream) {
  // Released without Finalize when a later step fails.
  ComPtr<IMFSinkWriter> newWriter;
  HRESULT hr = createSinkWriter(path.c_str(), &newWriter);
  if (FAILED(hr)) return hr;

  ComPtr<IMFMediaType> outputType;
  hr = MFCreateMediaType(&outputType);
  if (FAILED(hr)) return hr;
  outputType->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
  outputType->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_H264);
  outputType->SetUINT32(MF_MT_AVG_BITRATE, recordingWidth >= 1920 ? WideRecordingBitRate : RecordingBitRate);
  SetSharedVideoAttributes(outputType.Get(), recordingWidth, recordingHeight);
  DWORD newStreamIndex = 0;
  hr = newWriter->AddStream(outputType.Get(), &newStreamIndex);
  if (FAILED(hr)) return hr;

  ComPtr<IMFMediaType> inputType;
  hr = MFCreateMediaType(&inputType);
  if (FAILED(hr)) return hr;
  inputType->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
  inputType->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_NV12);
  SetSharedVideoAttributes(inputType.Get(), recordingWidth, recordingHeight);
  hr = newWriter->SetInputMediaType(newStreamIndex, inputType.Get(), nullptr);
  if (FAILED(hr)) return hr;

  hr = newWriter->BeginWriting();
  if (FAILED(hr)) return hr;

  *opened = std::move(newWriter);
  *openedStream = newStreamIndex;
  return S_OK;
}

HRESULT MediaRecorder::WriteFrame(const std::uint8_t* nv12, std::uint32_t byteCount) {
  if (!writer) return S_FALSE;

  // Widened to 64 bits before multiplying so that the product cannot wrap; 1920 x 1080 expects
  // 3110400 bytes.
  const std::uint64_t expected = static_cast<std::uint64_t>(width) * height * 3 / 2;
  if (nv12 == nullptr || byteCount != expected) return E_INVALIDARG;

  ComPtr<IMFMediaBuffer> buffer;
  HRESULT hr = MFCreateMemoryBuffer(byteCount, &buffer);
  if (FAILED(hr)) return hr;
  BYTE* data = nullptr;
  hr = buffer->Lock(&data, nullptr, nullptr);
  if (FAILED(hr)) return hr;
  // The sample gets its own copy, so the caller may reuse nv12 as soon as this method returns.
  std::memcpy(data, nv12, byteCount);
  buffer->Unlock();
  // A new buffer has a current length of zero, and without this call the sample would count as
  // empty.
  buffer->SetCurrentLength(byteCount);

  ComPtr<IMFSample> sample;
  hr = MFCreateSample(&sample);
  if (FAILED(hr)) return hr;
  hr = sample->AddBuffer(buffer.Get());
  if (FAILED(hr)) return hr;

  const std::int64_t sampleTime = NextRecordingSampleTime(startTick, tickSource(), lastSampleTime);
  sample->SetSampleTime(sampleTime);
  sample->SetSampleDuration(RecordingSampleDuration);

  hr = writer->WriteSample(streamIndex, sample.Get());
  // A refused sample does not advance the time, so the next frame is timed against the last one
  // accepted.
  if (SUCCEEDED(hr)) lastSampleTime = sampleTime;
  return hr;
}

HRESULT MediaRecorder::StopRecording(std::wstring* recordingPath) {
  if (!writer) return S_FALSE;

  // The result is kept and returned only after the clean-up, so a failed Finalize still leaves the
  // recorder ready for a new start.
  const HRESULT hr = writer->Finalize();
  writer.Reset();
  // Must come before the clear below, which would otherwise hand back an empty path.
  if (recordingPath != nullptr) *recordingPath = path;
  path.clear();
  width = 0;
  height = 0;
  return hr;
}
