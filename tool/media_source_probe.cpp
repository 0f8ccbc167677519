/*
 * Walks through the activation of the camera source one step at a time, printing progress and
 * stopping at the first step that fails. The path goes from the COM class to its activation
 * object, then to the media source and its presentation descriptor. Each failure passes through
 * Fail, which names the step, so the caller needs only the result.
 */
#include "tool/media_source_probe.h"

#include <mfidl.h>
#include <wrl/client.h>

#include <iostream>

#include "common/camera_identity.h"
#include "platform/mf/mf.h"
#include "tool/failure_report.h"

using Microsoft::WRL::ComPtr;

namespace {

HRESULT Fail(const wchar_t* label, HRESULT hr) {
  ReportFailure(label, hr);
  return hr;
}

}  // namespace

HRESULT ProbeMediaSource() {
  ComPtr<IMFActivate> activate;
  HRESULT hr = CoCreateInstance(VirtualCameraClsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&activate));
  if (FAILED(hr)) {
    return Fail(L"CoCreateInstance(IMFActivate)", hr);
  }
  std::wcout << L"COM activation: OK\n";

  // Queried just to prove that the activation object answers for IMFAttributes; the pointer is not
  // used afterwards.
  ComPtr<IMFAttributes> attributes;
  hr = activate.As(&attributes);
  if (FAILED(hr)) {
    return Fail(L"IMFActivate inherited IMFAttributes query", hr);
  }

  ComPtr<IMFMediaSource> source;
  hr = activate->ActivateObject(IID_PPV_ARGS(&source));
  if (FAILED(hr)) {
    return Fail(L"IMFActivate::ActivateObject(IMFMediaSource)", hr);
  }
  std::wcout << L"Media source activation: OK\n";

  ComPtr<IMFMediaSourceEx> sourceEx;
  ComPtr<IKsControl> ksControl;
  ComPtr<IMFSampleAllocatorControl> allocatorControl;
  // Each query runs only if the one before succeeded, so hr keeps the first failure. One label
  // covers all three, and the code does not tell which interface was refused.
  hr = source.As(&sourceEx);
  if (SUCCEEDED(hr)) hr = source.As(&ksControl);
  if (SUCCEEDED(hr)) hr = source.As(&allocatorControl);
  if (FAILED(hr)) {
    return Fail(L"Required media-source interface query", hr);
  }

  ComPtr<IMFPresentationDescriptor> descriptor;
  hr = source->CreatePresentationDescriptor(&descriptor);
  if (FAILED(hr)) {
    return Fail(L"CreatePresentationDescriptor", hr);
  }
  DWORD streams = 0;
  hr = descriptor->GetStreamDescriptorCount(&streams);
  if (FAILED(hr)) {
    return Fail(L"GetStreamDescriptorCount", hr);
  }
  std::wcout << L"Required interfaces: OK; streams: " << streams << L"\n";

  activate->ShutdownObject();
  return S_OK;
}
