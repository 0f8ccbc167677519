/*
 * Drives a media source through one complete capture and counts the pictures that come back. Run
 * calls the steps in a fixed order, each relying on members that earlier ones filled: the source,
 * then the descriptor and media type, then the stream. Each sample is copied to a tightly packed
 * NV12 picture, compared with the one before and, when asked for, appended to a video file. The
 * last picture can also be written as a bitmap. The first step to fail ends the run and leaves its
 * name in `failedStep`.
 */
#include "sim/frameserver/frame_server.h"

#include <mfapi.h>
#include <mferror.h>
#include <windows.h>

#include "common/camera_identity.h"
#include "platform/mf/mf.h"
#include "sim/frameserver/media_events.h"
#include "sim/frameserver/output_file.h"
#include "sim/frameserver/sample_picture.h"
#include "tool/luma_bmp.h"

using Microsoft::WRL::ComPtr;

namespace {

// Applies to each wait separately, not to the whole run.
constexpr DWORD EventTimeoutMs = 5000;
// Wine's allocator takes a released sample back asynchronously, as a pipeline frees samples
// later; the frame server then waits for one.
constexpr DWORD EmptyAllocatorWaitMs = 3;
// At 3 ms each, the retries give the allocator at least about 3 seconds before RequestSample
// counts as failed.
constexpr int EmptyAllocatorRetries = 1000;

}  // namespace

// Results stay in the public members after the return, so a caller can read the size and counts,
// or `failedStep` when the HRESULT is a failure.
HRESULT FrameServer::Run() {
  HRESULT hr = Activate();
  // Without a source there is nothing to shut down, so this is the one failure that returns at
  // once.
  if (FAILED(hr)) return hr;
  hr = ChooseMediaType();
  if (SUCCEEDED(hr)) hr = GiveAllocator();
  // The video header holds the picture size, so the file can be created only after ChooseMediaType
  // has set width and height.
  if (SUCCEEDED(hr) && !options_.y4mPath.empty()) {
    hr = y4m_.Create(options_.y4mPath, width, height);
    if (FAILED(hr)) Fail(L"Creating the video file", hr);
  }
  if (SUCCEEDED(hr)) hr = StartSource();
  if (SUCCEEDED(hr)) hr = PullSamples();
  if (SUCCEEDED(hr)) hr = StopSource();
  // Shut down on every path once the source exists, as the frame server does.
  const HRESULT shutdown = source_->Shutdown();
  // A shutdown error is reported only when nothing failed earlier; otherwise it would hide the
  // step that really ended the run.
  if (SUCCEEDED(hr) && FAILED(shutdown)) hr = Fail(L"Shutdown", shutdown);
  if (FAILED(hr)) return hr;

  // TakeSample swaps each finished picture into `previous_`, so this is the last one received.
  if (!options_.bmpPath.empty() && !previous_.empty()) {
    std::vector<std::uint8_t> bmp;
    hr = EncodeLumaBmp(previous_, width, height, &bmp);
    OutputFile file;
    if (SUCCEEDED(hr)) hr = file.Create(options_.bmpPath);
    if (SUCCEEDED(hr)) hr = file.Write(bmp.data(), bmp.size());
    if (FAILED(hr)) return Fail(L"Writing the picture", hr);
  }
  return S_OK;
}

HRESULT FrameServer::Activate() {
  HRESULT hr = CoCreateInstance(VirtualCameraClsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&activate_));
  if (FAILED(hr)) return Fail(L"CoCreateInstance", hr);
  hr = activate_->ActivateObject(IID_PPV_ARGS(&source_));
  if (FAILED(hr)) return Fail(L"ActivateObject", hr);
  return S_OK;
}

HRESULT FrameServer::ChooseMediaType() {
  HRESULT hr = source_->CreatePresentationDescriptor(&descriptor_);
  if (FAILED(hr)) return Fail(L"CreatePresentationDescriptor", hr);
  // A new descriptor has its stream deselected.
  hr = descriptor_->SelectStream(0);
  if (FAILED(hr)) return Fail(L"SelectStream", hr);
  BOOL selected = FALSE;
  ComPtr<IMFStreamDescriptor> stream;
  hr = descriptor_->GetStreamDescriptorByIndex(0, &selected, &stream);
  if (FAILED(hr)) return Fail(L"GetStreamDescriptorByIndex", hr);
  ComPtr<IMFMediaTypeHandler> handler;
  hr = stream->GetMediaTypeHandler(&handler);
  if (FAILED(hr)) return Fail(L"GetMediaTypeHandler", hr);

  // A width of 0 leaves the type the source made current; otherwise the offered types are searched
  // for the exact size.
  if (options_.width != 0) {
    DWORD count = 0;
    hr = handler->GetMediaTypeCount(&count);
    if (FAILED(hr)) return Fail(L"GetMediaTypeCount", hr);
    ComPtr<IMFMediaType> wanted;
    // The first match wins. A type whose frame size can't be read is passed over and doesn't fail
    // the search.
    for (DWORD i = 0; i < count && !wanted; ++i) {
      ComPtr<IMFMediaType> type;
      hr = handler->GetMediaTypeByIndex(i, &type);
      if (FAILED(hr)) return Fail(L"GetMediaTypeByIndex", hr);
      UINT32 w = 0, h = 0;
      if (SUCCEEDED(MFGetAttributeSize(type.Get(), MF_MT_FRAME_SIZE, &w, &h)) && w == options_.width &&
          h == options_.height) {
        wanted = type;
      }
    }
    if (!wanted) return Fail(L"SetCurrentMediaType", MF_E_INVALIDMEDIATYPE);
    hr = handler->SetCurrentMediaType(wanted.Get());
    if (FAILED(hr)) return Fail(L"SetCurrentMediaType", hr);
  }

  // Read back in both cases, so that `type_`, which also sets up the allocator, and the public
  // size describe the type really in force.
  hr = handler->GetCurrentMediaType(&type_);
  if (FAILED(hr)) return Fail(L"GetCurrentMediaType", hr);
  UINT32 w = 0, h = 0;
  hr = MFGetAttributeSize(type_.Get(), MF_MT_FRAME_SIZE, &w, &h);
  if (FAILED(hr)) return Fail(L"GetCurrentMediaType", hr);
  width = w;
  height = h;
  return S_OK;
}

// Needs `type_` from ChooseMediaType, and Run calls it before the source starts, so that the
// allocator is in place for the first sample.
HRESULT FrameServer::GiveAllocator() {
  HRESULT hr = MFCreateVideoSampleAllocatorEx(IID_PPV_ARGS(&allocator_));
  if (FAILED(hr)) return Fail(L"MFCreateVideoSampleAllocatorEx", hr);
  // Six samples are requested for the pool. When all are in use a request can fail with
  // MF_E_SAMPLEALLOCATOR_EMPTY, which TakeSample waits out.
  hr = allocator_->InitializeSampleAllocator(6, type_.Get());
  if (FAILED(hr)) return Fail(L"InitializeSampleAllocator", hr);
  ComPtr<IMFSampleAllocatorControl> control;
  hr = source_.As(&control);
  if (FAILED(hr)) return Fail(L"QueryInterface(IMFSampleAllocatorControl)", hr);
  hr = control->SetDefaultAllocator(0, allocator_.Get());
  if (FAILED(hr)) return Fail(L"SetDefaultAllocator", hr);
  return S_OK;
}

HRESULT FrameServer::StartSource() {
  PROPVARIANT start;
  // An empty start value asks for a start from the current position, and GUID_NULL selects the
  // default time format.
  PropVariantInit(&start);
  HRESULT hr = source_->Start(descriptor_.Get(), &GUID_NULL, &start);
  if (FAILED(hr)) return Fail(L"Start", hr);
  ComPtr<IMFMediaEvent> event;
  // The waits follow the order of events in the source's queue. WaitForMediaEvent drops events of
  // other types, so waiting for MESourceStarted first would lose MENewStream and the stream object
  // it carries.
  hr = WaitForMediaEvent(source_.Get(), MENewStream, EventTimeoutMs, event);
  if (SUCCEEDED(hr)) hr = MediaEventObject(event.Get(), stream_);
  if (FAILED(hr)) return Fail(L"MENewStream", hr);
  hr = WaitForMediaEvent(source_.Get(), MESourceStarted, EventTimeoutMs, event);
  if (FAILED(hr)) return Fail(L"MESourceStarted", hr);
  // This event comes from the stream's own queue, which is reachable only once MENewStream has
  // delivered `stream_`.
  hr = WaitForMediaEvent(stream_.Get(), MEStreamStarted, EventTimeoutMs, event);
  if (FAILED(hr)) return Fail(L"MEStreamStarted", hr);
  return S_OK;
}

HRESULT FrameServer::PullSamples() {
  const ULONGLONG begin = GetTickCount64();
  for (std::uint32_t i = 0; i < options_.frames; ++i) {
    // Due times are counted from the beginning, so rounding doesn't add up: samples 1, 2 and 3 are
    // due after 33, 66 and 100 ms. A late sample is requested without sleeping, which lets the
    // loop catch up.
    const ULONGLONG due = begin + i * 1000ull / 30;
    const ULONGLONG now = GetTickCount64();
    if (due > now) Sleep(static_cast<DWORD>(due - now));
    const HRESULT hr = TakeSample();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT FrameServer::TakeSample() {
  HRESULT hr = stream_->RequestSample(nullptr);
  // Only an empty allocator is retried; another failure ends the loop at once.
  for (int retry = 0; hr == MF_E_SAMPLEALLOCATOR_EMPTY && retry < EmptyAllocatorRetries; ++retry) {
    Sleep(EmptyAllocatorWaitMs);
    hr = stream_->RequestSample(nullptr);
  }
  if (FAILED(hr)) return Fail(L"RequestSample", hr);

  ComPtr<IMFMediaEvent> event;
  ComPtr<IMFSample> sample;
  // One request is answered by one sample event, taken here before the next request is made.
  hr = WaitForMediaEvent(stream_.Get(), MEMediaSample, EventTimeoutMs, event);
  if (SUCCEEDED(hr)) hr = MediaEventObject(event.Get(), sample);
  if (FAILED(hr)) return Fail(L"MEMediaSample", hr);
  hr = CopySamplePicture(sample.Get(), width, height, &picture_);
  if (FAILED(hr)) return Fail(L"Reading the sample", hr);

  ++received;
  // The first picture has no predecessor, so `differing` is at most `received` - 1. The comparison
  // covers every byte, luma and chroma.
  if (received > 1 && picture_ != previous_) ++differing;
  if (!options_.y4mPath.empty()) {
    hr = y4m_.Append(picture_);
    if (FAILED(hr)) return Fail(L"Writing the video", hr);
  }
  // Swapping avoids a copy and hands the older buffer to the next CopySamplePicture call, which
  // overwrites it.
  previous_.swap(picture_);
  return S_OK;
}

HRESULT FrameServer::StopSource() {
  HRESULT hr = source_->Stop();
  if (FAILED(hr)) return Fail(L"Stop", hr);
  ComPtr<IMFMediaEvent> event;
  hr = WaitForMediaEvent(source_.Get(), MESourceStopped, EventTimeoutMs, event);
  if (FAILED(hr)) return Fail(L"MESourceStopped", hr);
  return S_OK;
}
