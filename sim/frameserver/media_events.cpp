/*
 * Polls an event queue for one type of event, so that the wait can end at a deadline.
 */
#include "sim/frameserver/media_events.h"

#include <mferror.h>
#include <windows.h>

HRESULT WaitForMediaEvent(IMFMediaEventGenerator* generator, MediaEventType type, DWORD timeoutMs,
                          Microsoft::WRL::ComPtr<IMFMediaEvent>& event) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    HRESULT hr = generator->GetEvent(MF_EVENT_FLAG_NO_WAIT, event.ReleaseAndGetAddressOf());
    if (hr == MF_E_NO_EVENTS_AVAILABLE) {
      // Tested only when the queue is empty, so an event already queued is still taken after the
      // deadline.
      if (GetTickCount64() >= deadline) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
      Sleep(1);
      continue;
    }
    if (FAILED(hr)) return hr;
    MediaEventType got = MEUnknown;
    hr = event->GetType(&got);
    if (FAILED(hr)) return hr;
    // Events of other types are consumed and lost to later waits.
    if (got != type) continue;
    HRESULT status = S_OK;
    hr = event->GetStatus(&status);
    return FAILED(hr) ? hr : status;
  }
}
