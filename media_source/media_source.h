#pragma once
#include <windows.h>
#include <mfidl.h>

#include <cstdint>
#include <mutex>  // std::lock_guard

#include "media_source/media_stream.h"
#include "media_source/srw_mutex.h"
#include "platform/mf/mf.h"
#include "platform/wrl/wrl.h"

namespace vireta {

enum class SourceState : std::int32_t { Created = 0, Stopped = 1, Started = 2, ShutDown = 3 };

// The camera's live media source with its one stream. Runs on its callers' threads only.
// Lock order: this source's lock, then the stream's.
class MediaSource final
    : public Microsoft::WRL::RuntimeClass<
          Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
          Microsoft::WRL::ChainInterfaces<IMFMediaSourceEx, IMFMediaSource, IMFMediaEventGenerator>, IMFGetService,
          IKsControl, IMFSampleAllocatorControl> {
 public:
  MediaSource() = default;
  ~MediaSource() override;

  // IMFMediaEventGenerator
  STDMETHODIMP GetEvent(DWORD flags, IMFMediaEvent** event) override;
  STDMETHODIMP BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override;
  STDMETHODIMP EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override;
  STDMETHODIMP QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                          const PROPVARIANT* value) override;
  // IMFMediaSource
  STDMETHODIMP GetCharacteristics(DWORD* characteristics) override;
  STDMETHODIMP CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor) override;
  STDMETHODIMP Start(IMFPresentationDescriptor* descriptor, const GUID* timeFormat,
                     const PROPVARIANT* startPosition) override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Shutdown() override;
  // IMFMediaSourceEx
  STDMETHODIMP GetSourceAttributes(IMFAttributes** attributes) override;
  STDMETHODIMP GetStreamAttributes(DWORD streamId, IMFAttributes** attributes) override;
  STDMETHODIMP SetD3DManager(IUnknown* manager) override;
  // IMFGetService
  STDMETHODIMP GetService(REFGUID service, REFIID riid, LPVOID* object) override;
  // IKsControl
  STDMETHODIMP KsProperty(PKSPROPERTY property, ULONG propertyLength, LPVOID data, ULONG dataLength,
                          ULONG* bytesReturned) override;
  STDMETHODIMP KsMethod(PKSMETHOD method, ULONG methodLength, LPVOID data, ULONG dataLength,
                        ULONG* bytesReturned) override;
  STDMETHODIMP KsEvent(PKSEVENT event, ULONG eventLength, LPVOID data, ULONG dataLength,
                       ULONG* bytesReturned) override;
  // IMFSampleAllocatorControl
  STDMETHODIMP SetDefaultAllocator(DWORD outputStreamId, IUnknown* allocator) override;
  STDMETHODIMP GetAllocatorUsage(DWORD outputStreamId, DWORD* inputStreamId,
                                 MFSampleAllocatorUsage* usage) override;

  // Once, right after construction; activationAttributes may be null.
  HRESULT Initialize(IMFAttributes* activationAttributes);

  // The stream, for tests that reach its seams.
  Microsoft::WRL::ComPtr<MediaStream> StreamForTesting();

 private:
  // With `lock` held: MF_E_SHUTDOWN, then E_UNEXPECTED while not initialised.
  HRESULT Guard() const;
  HRESULT InitializeSensorProfile();

  SrwMutex lock;
  // Everything below is guarded by `lock`.
  SourceState state = SourceState::Created;
  Microsoft::WRL::ComPtr<IMFMediaEventQueue> eventQueue;
  Microsoft::WRL::ComPtr<IMFAttributes> sourceAttributes;
  Microsoft::WRL::ComPtr<IMFPresentationDescriptor> presentationDescriptor;
  Microsoft::WRL::ComPtr<MediaStream> stream;
};

}  // namespace vireta
