#pragma once
#include <mferror.h>
#include <mfobjects.h>
#include <wrl/client.h>

// Takes events from `generator` until one of `type` arrives, without blocking in the queue,
// so that a source that never sends it fails the run instead of hanging it. An event whose
// status is a failure ends the wait with that status.
HRESULT WaitForMediaEvent(IMFMediaEventGenerator* generator, MediaEventType type, DWORD timeoutMs,
                          Microsoft::WRL::ComPtr<IMFMediaEvent>& event);

// The IUnknown value of an event (MENewStream, MEMediaSample) as interface T.
template <typename T>
HRESULT MediaEventObject(IMFMediaEvent* event, Microsoft::WRL::ComPtr<T>& object) {
  PROPVARIANT value;
  PropVariantInit(&value);
  HRESULT hr = event->GetValue(&value);
  if (SUCCEEDED(hr)) {
    hr = value.vt == VT_UNKNOWN && value.punkVal != nullptr ? value.punkVal->QueryInterface(IID_PPV_ARGS(object.ReleaseAndGetAddressOf()))
                                                              : MF_E_INVALIDTYPE;
  }
  PropVariantClear(&value);
  return hr;
}
