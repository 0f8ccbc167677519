#include "media_source/media_source.h"

#include <mfapi.h>
#include <mferror.h>

#include "common/hresult.h"

using Microsoft::WRL::ComPtr;
using Microsoft::WRL::Make;

namespace vireta {

namespace {

// One legacy profile for stream 0: any resolution, up to 30 frames per second, any subtype.
constexpr wchar_t LegacyProfileFilter[] = L"((RES==;FRT<=30,1;SUT==))";

// 0xC00D4650: Media Foundation's answer for an object that is already initialised.
constexpr HRESULT AlreadyInitialized = static_cast<HRESULT>(0xC00D4650u);

// Queues an event whose value is the current system time in 100 ns units. The stream stamps its
// samples from the same clock, so the two can be compared.
HRESULT QueueTimeEvent(IMFMediaEventQueue* queue, MediaEventType type) {
  PROPVARIANT value;
  PropVariantInit(&value);
  value.vt = VT_I8;
  value.hVal.QuadPart = MFGetSystemTime();
  return queue->QueueEventParamVar(type, GUID_NULL, S_OK, &value);
}

}  // namespace

MediaSource::~MediaSource() = default;

// The shutdown test has to come first: Shutdown also empties the members, and the second test
// alone would report E_UNEXPECTED for a source that has ended.
HRESULT MediaSource::Guard() const {
  if (state == SourceState::ShutDown) return MF_E_SHUTDOWN;
  if (!eventQueue || !stream || !presentationDescriptor) return E_UNEXPECTED;
  return S_OK;
}

HRESULT MediaSource::Initialize(IMFAttributes* activationAttributes) {
  std::lock_guard<SrwMutex> guard(lock);
  if (state != SourceState::Created) return AlreadyInitialized;

  sourceAttributes.Reset();
  HRESULT hr = MFCreateAttributes(&sourceAttributes, 4);
  if (FAILED(hr)) return hr;
  if (activationAttributes != nullptr) {
    // A snapshot: later changes to the activation's store reach only later sources.
    hr = activationAttributes->CopyAllItems(sourceAttributes.Get());
    if (FAILED(hr)) return hr;
  }
  hr = InitializeSensorProfile();
  if (FAILED(hr)) return hr;

  eventQueue.Reset();
  hr = MFCreateEventQueue(&eventQueue);
  if (FAILED(hr)) return hr;

  stream = Make<MediaStream>();
  if (!stream) return E_OUTOFMEMORY;
  hr = stream->Initialize(this);
  if (FAILED(hr)) return hr;
  ComPtr<IMFStreamDescriptor> streamDescriptor;
  hr = stream->GetStreamDescriptor(&streamDescriptor);
  if (FAILED(hr)) return hr;

  presentationDescriptor.Reset();
  IMFStreamDescriptor* descriptors[1] = {streamDescriptor.Get()};
  hr = MFCreatePresentationDescriptor(1, descriptors, &presentationDescriptor);
  if (FAILED(hr)) return hr;
  state = SourceState::Stopped;
  return S_OK;
}

// Puts one profile into a collection and stores that as a source attribute, where clients find it
// through GetSourceAttributes. Needs sourceAttributes to exist and the lock to be held.
HRESULT MediaSource::InitializeSensorProfile() {
  ComPtr<IMFSensorProfileCollection> collection;
  HRESULT hr = MFCreateSensorProfileCollection(&collection);
  if (FAILED(hr)) return hr;
  ComPtr<IMFSensorProfile> profile;
  hr = MFCreateSensorProfile(KSCAMERAPROFILE_Legacy, 0, nullptr, &profile);
  if (FAILED(hr)) return hr;
  hr = profile->AddProfileFilter(0, LegacyProfileFilter);
  if (FAILED(hr)) return hr;
  hr = collection->AddProfile(profile.Get());
  if (FAILED(hr)) return hr;
  return sourceAttributes->SetUnknown(MF_DEVICEMFT_SENSORPROFILE_COLLECTION, collection.Get());
}

STDMETHODIMP MediaSource::GetEvent(DWORD flags, IMFMediaEvent** event) {
  ComPtr<IMFMediaEventQueue> queue;
  {
    std::lock_guard<SrwMutex> guard(lock);
    const HRESULT hr = Guard();
    if (FAILED(hr)) return hr;
    queue = eventQueue;
  }
  // A blocked reader must not hold up Start, Stop or Shutdown.
  return queue->GetEvent(flags, event);
}

STDMETHODIMP MediaSource::BeginGetEvent(IMFAsyncCallback* callback, IUnknown* stateObject) {
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  return eventQueue->BeginGetEvent(callback, stateObject);
}

STDMETHODIMP MediaSource::EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) {
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  return eventQueue->EndGetEvent(result, event);
}

STDMETHODIMP MediaSource::QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                                     const PROPVARIANT* value) {
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  return eventQueue->QueueEventParamVar(type, extendedType, status, value);
}

STDMETHODIMP MediaSource::GetCharacteristics(DWORD* characteristics) {
  if (characteristics == nullptr) return E_POINTER;
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  *characteristics = MFMEDIASOURCE_IS_LIVE;
  return S_OK;
}

STDMETHODIMP MediaSource::CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor) {
  if (descriptor == nullptr) return E_POINTER;
  *descriptor = nullptr;
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  return presentationDescriptor->Clone(descriptor);
}

STDMETHODIMP MediaSource::Start(IMFPresentationDescriptor* descriptor, const GUID* timeFormat,
                                const PROPVARIANT* startPosition) {
  if (descriptor == nullptr || startPosition == nullptr) return E_INVALIDARG;
  if (timeFormat != nullptr && *timeFormat != GUID_NULL) return MF_E_UNSUPPORTED_TIME_FORMAT;
  std::lock_guard<SrwMutex> guard(lock);
  HRESULT hr = Guard();
  if (FAILED(hr)) return hr;

  DWORD count = 0;
  hr = descriptor->GetStreamDescriptorCount(&count);
  if (FAILED(hr)) return hr;
  if (count != 1) return E_INVALIDARG;
  BOOL selected = FALSE;
  ComPtr<IMFStreamDescriptor> streamDescriptor;
  hr = descriptor->GetStreamDescriptorByIndex(0, &selected, &streamDescriptor);
  if (FAILED(hr)) return hr;
  if (!selected) return MF_E_MEDIA_SOURCE_NO_STREAMS_SELECTED;
  ComPtr<IMFMediaTypeHandler> handler;
  hr = streamDescriptor->GetMediaTypeHandler(&handler);
  if (FAILED(hr)) return hr;
  ComPtr<IMFMediaType> type;
  hr = handler->GetCurrentMediaType(&type);
  if (FAILED(hr)) return hr;

  // The start position is not read: a live source starts now.
  const bool wasStarted = state == SourceState::Started;
  hr = presentationDescriptor->SelectStream(0);
  if (FAILED(hr)) return hr;
  ComPtr<IUnknown> streamUnknown;
  hr = stream.As(&streamUnknown);
  if (FAILED(hr)) return hr;
  hr = eventQueue->QueueEventParamUnk(wasStarted ? MEUpdatedStream : MENewStream, GUID_NULL, S_OK,
                                      streamUnknown.Get());
  if (FAILED(hr)) return hr;
  hr = stream->Start(type.Get(), true);
  if (FAILED(hr)) return hr;
  hr = QueueTimeEvent(eventQueue.Get(), MESourceStarted);
  if (FAILED(hr)) return hr;
  state = SourceState::Started;
  return S_OK;
}

STDMETHODIMP MediaSource::Stop() {
  std::lock_guard<SrwMutex> guard(lock);
  HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  if (state != SourceState::Started) return MF_E_INVALID_STATE_TRANSITION;
  hr = stream->Stop(true);
  if (FAILED(hr)) return hr;
  hr = presentationDescriptor->DeselectStream(0);
  if (FAILED(hr)) return hr;
  hr = QueueTimeEvent(eventQueue.Get(), MESourceStopped);
  if (FAILED(hr)) return hr;
  state = SourceState::Stopped;
  return S_OK;
}

// Refused whatever the state, so neither lock nor Guard is needed.
STDMETHODIMP MediaSource::Pause() { return MF_E_INVALID_STATE_TRANSITION; }

STDMETHODIMP MediaSource::Shutdown() {
  std::lock_guard<SrwMutex> guard(lock);
  if (state == SourceState::ShutDown) return S_OK;
  state = SourceState::ShutDown;
  if (stream) {
    stream->Shutdown();
  }
  if (eventQueue) {
    eventQueue->Shutdown();
  }
  stream.Reset();
  presentationDescriptor.Reset();
  sourceAttributes.Reset();
  eventQueue.Reset();
  return S_OK;
}

STDMETHODIMP MediaSource::GetSourceAttributes(IMFAttributes** attributes) {
  if (attributes == nullptr) return E_POINTER;
  *attributes = nullptr;
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  return sourceAttributes.CopyTo(attributes);
}

STDMETHODIMP MediaSource::GetStreamAttributes(DWORD streamId, IMFAttributes** attributes) {
  if (attributes == nullptr) return E_POINTER;
  *attributes = nullptr;
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  if (streamId != 0) return MF_E_INVALIDSTREAMNUMBER;
  return stream->GetAttributes(attributes);
}

STDMETHODIMP MediaSource::SetD3DManager(IUnknown*) { return E_NOTIMPL; }

STDMETHODIMP MediaSource::GetService(REFGUID, REFIID, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  return MF_E_UNSUPPORTED_SERVICE;
}

// This and the two methods below support no set at all, and say so without looking at their
// arguments.
STDMETHODIMP MediaSource::KsProperty(PKSPROPERTY, ULONG, LPVOID, ULONG, ULONG*) {
  return HresultFromWin32(ERROR_SET_NOT_FOUND);
}

STDMETHODIMP MediaSource::KsMethod(PKSMETHOD, ULONG, LPVOID, ULONG, ULONG*) {
  return HresultFromWin32(ERROR_SET_NOT_FOUND);
}

STDMETHODIMP MediaSource::KsEvent(PKSEVENT, ULONG, LPVOID, ULONG, ULONG*) {
  return HresultFromWin32(ERROR_SET_NOT_FOUND);
}

STDMETHODIMP MediaSource::SetDefaultAllocator(DWORD outputStreamId, IUnknown* allocator) {
  if (allocator == nullptr) return E_INVALIDARG;
  std::lock_guard<SrwMutex> guard(lock);
  HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  if (outputStreamId != 0) return MF_E_INVALIDSTREAMNUMBER;
  ComPtr<IMFVideoSampleAllocator> videoAllocator;
  hr = allocator->QueryInterface(IID_PPV_ARGS(&videoAllocator));
  if (FAILED(hr)) return hr;
  return stream->SetAllocator(videoAllocator.Get());
}

STDMETHODIMP MediaSource::GetAllocatorUsage(DWORD outputStreamId, DWORD* inputStreamId,
                                            MFSampleAllocatorUsage* usage) {
  if (inputStreamId == nullptr || usage == nullptr) return E_POINTER;
  std::lock_guard<SrwMutex> guard(lock);
  const HRESULT hr = Guard();
  if (FAILED(hr)) return hr;
  if (outputStreamId != 0) return MF_E_INVALIDSTREAMNUMBER;
  *inputStreamId = 0;
  *usage = MFSampleAllocatorUsage_UsesProvidedAllocator;
  return S_OK;
}

ComPtr<MediaStream> MediaSource::StreamForTesting() {
  std::lock_guard<SrwMutex> guard(lock);
  return stream;
}

}  // namespace vireta
