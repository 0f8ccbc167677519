#include "media_source/media_stream.h"

#include <mfapi.h>
#include <mferror.h>
#include <ksmedia.h>

#include <new>
#include <utility>

#include "common/camera_identity.h"
#include "media_source/media_types.h"
#include "media_source/shared_frame_provider.h"

using Microsoft::WRL::ComPtr;

namespace vireta {

namespace {

// 10,000,000 / 30 is 333,333.33, cut to a whole number: thirty samples add up to 9,999,990 units,
// one microsecond short of a second.
constexpr LONGLONG SampleDuration = 333333;  // 1/30 s in 100 ns units
// The number of samples requested from the allocator. When the pipeline holds all that are
// available, AllocateSample fails and RequestSample passes that error on.
constexpr DWORD AllocatorSamples = 6;
constexpr std::uint64_t UsageIntervalMs = 1000;

}  // namespace

// Non-throwing: a provider that could not be made fails Initialize with E_OUTOFMEMORY.
MediaStream::MediaStream()
    : provider(new (std::nothrow) SharedFrameProvider()), usageEventName(CameraUsageEventName) {}

MediaStream::~MediaStream() {
  // The handle is closed by Shutdown; a stream released without it must not leak it.
  if (usageEvent != nullptr) {
    // Shutdown sets the handle to null after closing it, so it is not closed twice.
    CloseHandle(usageEvent);
  }
}

// Needs the lock. Shutdown also empties eventQueue, so shutDown is tested first to give the more
// exact answer.
HRESULT MediaStream::Guard() const {
  if (shutDown) return MF_E_SHUTDOWN;
  if (!eventQueue) return E_UNEXPECTED;
  return S_OK;
}

STDMETHODIMP MediaStream::GetEvent(DWORD flags, IMFMediaEvent** event) {
  ComPtr<IMFMediaEventQueue> queue;
  {
    std::lock_guard<SrwMutex> guard(lock);
    const HRESULT hr = Guard();
    if (FAILED(hr)) return hr;
    queue = eventQueue;
  }
  // May block until an event comes: outside the lock.
  return queue->GetEvent(flags, event);
}

STDMETHODIMP MediaStream::BeginGetEvent(IMFAsyncCallback* callback, IUnknown* stateObject) {
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  return eventQueue->BeginGetEvent(callback, stateObject);
}

STDMETHODIMP MediaStream::EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) {
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  return eventQueue->EndGetEvent(result, event);
}

STDMETHODIMP MediaStream::QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                                     const PROPVARIANT* value) {
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  return eventQueue->QueueEventParamVar(type, extendedType, status, value);
}

STDMETHODIMP MediaStream::GetMediaSource(IMFMediaSource** source) {
  if (source == nullptr) return E_POINTER;
  *source = nullptr;
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  return parent.CopyTo(source);
}

STDMETHODIMP MediaStream::GetStreamDescriptor(IMFStreamDescriptor** descriptor) {
  if (descriptor == nullptr) return E_POINTER;
  *descriptor = nullptr;
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  return streamDescriptor.CopyTo(descriptor);
}

STDMETHODIMP MediaStream::GetStreamState(MF_STREAM_STATE* value) {
  if (value == nullptr) return E_POINTER;
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  *value = state;
  return S_OK;
}

STDMETHODIMP MediaStream::SetStreamState(MF_STREAM_STATE value) {
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  if (value == state) return S_OK;
  switch (value) {
    case MF_STREAM_STATE_STOPPED:
      state = MF_STREAM_STATE_STOPPED;
      return S_OK;
    case MF_STREAM_STATE_PAUSED:
      if (state != MF_STREAM_STATE_RUNNING) return MF_E_INVALID_STATE_TRANSITION;
      state = MF_STREAM_STATE_PAUSED;
      return S_OK;
    case MF_STREAM_STATE_RUNNING:
      return ApplyMediaType(currentType.Get(), false);
    default:
      return E_INVALIDARG;
  }
}

HRESULT MediaStream::Initialize(IMFMediaSource* parentSource) {
  if (parentSource == nullptr) return E_INVALIDARG;
  std::lock_guard<SrwMutex> guard(lock);
  if (!provider) return E_OUTOFMEMORY;
  parent = parentSource;

  eventQueue.Reset();
  HRESULT hr = MFCreateEventQueue(&eventQueue);
  if (FAILED(hr)) return hr;

  attributes.Reset();
  hr = MFCreateAttributes(&attributes, 5);
  if (FAILED(hr)) return hr;
  hr = attributes->SetGUID(MF_DEVICESTREAM_STREAM_CATEGORY, PINNAME_VIDEO_CAPTURE);
  if (FAILED(hr)) return hr;
  hr = attributes->SetUINT32(MF_DEVICESTREAM_STREAM_ID, 0);
  if (FAILED(hr)) return hr;
  hr = attributes->SetUINT32(MF_DEVICESTREAM_FRAMESERVER_SHARED, 1);
  if (FAILED(hr)) return hr;
  hr = attributes->SetUINT32(MF_DEVICESTREAM_ATTRIBUTE_FRAMESOURCE_TYPES, MFFrameSourceTypes_Color);
  if (FAILED(hr)) return hr;

  ComPtr<IMFMediaType> type720;
  ComPtr<IMFMediaType> type1080;
  hr = CreateNv12MediaType(1280, 720, &type720);
  if (FAILED(hr)) return hr;
  hr = CreateNv12MediaType(1920, 1080, &type1080);
  if (FAILED(hr)) return hr;
  IMFMediaType* types[2] = {type720.Get(), type1080.Get()};
  if (Prefers1080p()) {
    std::swap(types[0], types[1]);
  }

  streamDescriptor.Reset();
  hr = MFCreateStreamDescriptor(0, 2, types, &streamDescriptor);
  if (FAILED(hr)) return hr;
  hr = attributes->CopyAllItems(streamDescriptor.Get());
  if (FAILED(hr)) return hr;
  ComPtr<IMFMediaTypeHandler> handler;
  hr = streamDescriptor->GetMediaTypeHandler(&handler);
  if (FAILED(hr)) return hr;
  hr = handler->SetCurrentMediaType(types[0]);
  if (FAILED(hr)) return hr;
  currentType = types[0];
  return S_OK;
}

HRESULT MediaStream::GetAttributes(IMFAttributes** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  return attributes.CopyTo(out);
}

HRESULT MediaStream::SetAllocator(IMFVideoSampleAllocator* sampleAllocator) {
  if (sampleAllocator == nullptr) return E_INVALIDARG;
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  if (state == MF_STREAM_STATE_RUNNING) return MF_E_INVALIDREQUEST;
  allocator = sampleAllocator;
  return S_OK;
}

HRESULT MediaStream::Start(IMFMediaType* type, bool queueEvent) {
  if (type == nullptr) return E_INVALIDARG;
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  active = true;
  return ApplyMediaType(type, queueEvent);
}

HRESULT MediaStream::Stop(bool queueEvent) {
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  active = false;
  state = MF_STREAM_STATE_STOPPED;
  if (queueEvent) {
    return eventQueue->QueueEventParamVar(MEStreamStopped, GUID_NULL, S_OK, nullptr);
  }
  return S_OK;
}

HRESULT MediaStream::Shutdown() {
  std::lock_guard<SrwMutex> guard(lock);
  if (shutDown) return S_OK;
  shutDown = true;
  state = MF_STREAM_STATE_STOPPED;
  if (eventQueue) {
    eventQueue->Shutdown();
  }
  allocator.Reset();
  currentType.Reset();
  streamDescriptor.Reset();
  attributes.Reset();
  eventQueue.Reset();
  parent.Reset();  // breaks the reference cycle with the source
  if (usageEvent != nullptr) {
    CloseHandle(usageEvent);
    usageEvent = nullptr;
  }
  return S_OK;
}

// Shared by Start and SetStreamState, both of which hold the lock. The type is checked in full
// before any member changes.
HRESULT MediaStream::ApplyMediaType(IMFMediaType* type, bool queueEvent) {
  GUID subtype = GUID_NULL;
  if (type == nullptr || FAILED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) || subtype != MFVideoFormat_NV12) {
    return MF_E_INVALIDMEDIATYPE;
  }
  UINT64 frameSize = 0;
  if (FAILED(type->GetUINT64(MF_MT_FRAME_SIZE, &frameSize))) {
    return MF_E_INVALIDMEDIATYPE;
  }
  // The attribute packs width into the upper and height into the lower 32 bits: 1280 x 720 is
  // 0x00000500000002D0, giving 0x500 = 1280 and 0x2D0 = 720.
  const auto newWidth = static_cast<std::uint32_t>(frameSize >> 32);
  const auto newHeight = static_cast<std::uint32_t>(frameSize & 0xFFFFFFFFu);
  // The same two sizes that Initialize offers; a new size has to be added in both places.
  if (!((newWidth == 1280 && newHeight == 720) || (newWidth == 1920 && newHeight == 1080))) {
    return MF_E_INVALIDMEDIATYPE;
  }
  if (currentType.Get() != type) {
    currentType = type;
  }
  width = newWidth;
  height = newHeight;

  if (!allocator) return MF_E_NOT_INITIALIZED;
  // The allocator takes the size and format of its buffers from this type, so it is initialised
  // again each time a type is applied.
  const HRESULT hr = allocator->InitializeSampleAllocator(AllocatorSamples, currentType.Get());
  if (FAILED(hr)) return hr;
  frameCounter = 0;
  state = MF_STREAM_STATE_RUNNING;
  if (queueEvent) {
    return eventQueue->QueueEventParamVar(MEStreamStarted, GUID_NULL, S_OK, nullptr);
  }
  return hr;
}

STDMETHODIMP MediaStream::RequestSample(IUnknown* token) {
  std::lock_guard<SrwMutex> guard(lock);
  HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  if (state != MF_STREAM_STATE_RUNNING || !active) return MF_E_INVALIDREQUEST;
  if (!allocator) return MF_E_NOT_INITIALIZED;

  // No waiting for a free sample: the pipeline asks again.
  ComPtr<IMFSample> sample;
  hr = allocator->AllocateSample(&sample);
  if (FAILED(hr)) return hr;
  hr = FillSample(sample.Get());
  if (FAILED(hr)) return hr;
  // The time of delivery, not of the picture.
  hr = sample->SetSampleTime(MFGetSystemTime());
  if (FAILED(hr)) return hr;
  hr = sample->SetSampleDuration(SampleDuration);
  if (FAILED(hr)) return hr;
  if (token != nullptr) {
    hr = sample->SetUnknown(MFSampleExtension_Token, token);
    if (FAILED(hr)) return hr;
  }
  SignalUsage();
  frameCounter++;
  return eventQueue->QueueEventParamUnk(MEMediaSample, GUID_NULL, S_OK, sample.Get());
}

HRESULT MediaStream::FillSample(IMFSample* sample) {
  ComPtr<IMFMediaBuffer> buffer;
  HRESULT hr = sample->GetBufferByIndex(0, &buffer);
  if (FAILED(hr)) return hr;

  ComPtr<IMF2DBuffer2> buffer2d;
  // The 2D interface is preferred because it reports the real row pitch, which can be larger than
  // the width.
  if (SUCCEEDED(buffer.As(&buffer2d))) {
    BYTE* scanline0 = nullptr;
    LONG pitch = 0;
    BYTE* start = nullptr;
    DWORD length = 0;
    hr = buffer2d->Lock2DSize(MF2DBuffer_LockFlags_Write, &scanline0, &pitch, &start, &length);
    if (FAILED(hr)) return hr;
    const HRESULT fill = provider->FillFrame(scanline0, pitch, length, frameCounter, width, height);
    // Unlocks before looking at the fill result, so a failed fill does not leave the buffer
    // locked. If both fail, the fill error is reported.
    const HRESULT unlock = buffer2d->Unlock2D();
    return FAILED(fill) ? fill : unlock;
  }

  BYTE* data = nullptr;
  DWORD maxLength = 0;
  hr = buffer->Lock(&data, &maxLength, nullptr);
  if (FAILED(hr)) return hr;
  // A plain buffer has no pitch of its own, so rows are packed: one byte per luma pixel makes the
  // pitch equal to the width.
  const HRESULT fill =
      provider->FillFrame(data, static_cast<std::int32_t>(width), maxLength, frameCounter, width, height);
  const HRESULT unlock = buffer->Unlock();
  if (FAILED(fill)) return fill;
  // NV12 has a full luma plane and a chroma plane half that size: 1280 x 720 gives 921,600 +
  // 460,800 = 1,382,400 bytes.
  if (FAILED(unlock)) return unlock;
  // A plain buffer says how much it holds only through its current length.
  return buffer->SetCurrentLength(width * height * 3 / 2);
}

// Runs under the lock held by RequestSample. It returns nothing, so a missing event never costs a
// sample. In both tick fields 0 means "not yet".
void MediaStream::SignalUsage() {
  const std::uint64_t now = tick();
  if (usageEvent == nullptr) {
    // The receiver creates the event; while it is missing, try at most once per interval.
    if (lastOpenTick != 0 && now - lastOpenTick < UsageIntervalMs) return;
    // Noted before the attempt, so failures count too: after a failed open at tick 5000, requests
    // up to 5999 return early and the one at 6000 tries again.
    lastOpenTick = now;
    usageEvent = OpenEventW(EVENT_MODIFY_STATE, FALSE, usageEventName);
    if (usageEvent == nullptr) return;
  }
  // After a signal at tick 10000, a request at 10500 is skipped and one at 11000 signals again. If
  // SetEvent fails the tick stays unchanged, so the next sample retries.
  if (lastSignalTick == 0 || now - lastSignalTick >= UsageIntervalMs) {
    if (SetEvent(usageEvent)) {
      lastSignalTick = now;
    }
  }
}

void MediaStream::SetTickSourceForTesting(TickSource source) {
  std::lock_guard<SrwMutex> guard(lock);
  tick = source;
}

void MediaStream::SetProviderForTesting(std::unique_ptr<IFrameProvider> replacement) {
  std::lock_guard<SrwMutex> guard(lock);
  provider = std::move(replacement);
}

void MediaStream::SetUsageEventNameForTesting(const wchar_t* name) {
  std::lock_guard<SrwMutex> guard(lock);
  usageEventName = name;
}

}  // namespace vireta
