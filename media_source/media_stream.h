#pragma once
#include <windows.h>
#include <mfidl.h>

#include <cstdint>
#include <memory>
#include <mutex>  // std::lock_guard

#include "frame_buffer/shared_frame_protocol.h"
#include "media_source/frame_provider.h"
#include "media_source/srw_mutex.h"
#include "platform/mf/mf.h"
#include "platform/wrl/wrl.h"

namespace vireta {

// The camera's one NV12 stream. Produces a sample only when asked, on the asker's thread.
// Lock order: the source's lock before this one; the stream never calls into its source.
class MediaStream final
    : public Microsoft::WRL::RuntimeClass<
          Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
          Microsoft::WRL::ChainInterfaces<IMFMediaStream2, IMFMediaStream, IMFMediaEventGenerator>> {
 public:
  MediaStream();
  ~MediaStream() override;

  // IMFMediaEventGenerator
  STDMETHODIMP GetEvent(DWORD flags, IMFMediaEvent** event) override;
  STDMETHODIMP BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override;
  STDMETHODIMP EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override;
  STDMETHODIMP QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                          const PROPVARIANT* value) override;
  // IMFMediaStream
  STDMETHODIMP GetMediaSource(IMFMediaSource** source) override;
  STDMETHODIMP GetStreamDescriptor(IMFStreamDescriptor** descriptor) override;
  STDMETHODIMP RequestSample(IUnknown* token) override;
  // IMFMediaStream2
  STDMETHODIMP SetStreamState(MF_STREAM_STATE value) override;
  STDMETHODIMP GetStreamState(MF_STREAM_STATE* value) override;

  // Called by the source, with the source's lock held.
  HRESULT Initialize(IMFMediaSource* parentSource);
  HRESULT GetAttributes(IMFAttributes** out);
  HRESULT SetAllocator(IMFVideoSampleAllocator* sampleAllocator);
  HRESULT Start(IMFMediaType* type, bool queueEvent);
  HRESULT Stop(bool queueEvent);
  HRESULT Shutdown();

  // Seams: the tick source of the usage-event rule, the provider, the event's name.
  void SetTickSourceForTesting(TickSource source);
  void SetProviderForTesting(std::unique_ptr<IFrameProvider> replacement);
  void SetUsageEventNameForTesting(const wchar_t* name);

 private:
  static std::uint64_t SystemTick() { return GetTickCount64(); }

  // Both with `lock` held.
  HRESULT ApplyMediaType(IMFMediaType* type, bool queueEvent);
  HRESULT Guard() const;
  HRESULT FillSample(IMFSample* sample);
  void SignalUsage();

  SrwMutex lock;
  // Everything below is guarded by `lock`.
  bool shutDown = false;
  bool active = false;
  MF_STREAM_STATE state = MF_STREAM_STATE_STOPPED;
  std::uint64_t frameCounter = 0;  // samples delivered since a media type was last applied
  HANDLE usageEvent = nullptr;
  std::uint64_t lastSignalTick = 0;  // of the last successful SetEvent
  std::uint64_t lastOpenTick = 0;    // of the last attempt to open the event
  std::uint32_t width = 1280;
  std::uint32_t height = 720;
  Microsoft::WRL::ComPtr<IMFMediaSource> parent;  // held from Initialize to Shutdown
  Microsoft::WRL::ComPtr<IMFMediaEventQueue> eventQueue;
  Microsoft::WRL::ComPtr<IMFAttributes> attributes;
  Microsoft::WRL::ComPtr<IMFStreamDescriptor> streamDescriptor;
  Microsoft::WRL::ComPtr<IMFMediaType> currentType;
  Microsoft::WRL::ComPtr<IMFVideoSampleAllocator> allocator;
  std::unique_ptr<IFrameProvider> provider;

  TickSource tick = &SystemTick;
  const wchar_t* usageEventName;
};

}  // namespace vireta
