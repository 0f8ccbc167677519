/*
 * Implements an in-memory sensor profile and the exported function that creates it. Setters store
 * copies of the strings they are given, and getters return fresh copies, so no caller shares
 * memory with the object. Creation and adding a filter can be made to fail through
 * InjectedFailure.
 */
#include "sim/mfsensorgroup/sensor_profile.h"

#include <mferror.h>

#include "sim/mfsensorgroup/failure_setting.h"

using Microsoft::WRL::ComPtr;
using Microsoft::WRL::Make;

namespace {

// The copy includes the terminator and comes from the COM task allocator, so the receiver must
// release it with CoTaskMemFree.
HRESULT CopyText(const std::wstring& text, LPWSTR* out) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*out == nullptr) return E_OUTOFMEMORY;
  std::copy(text.c_str(), text.c_str() + text.size() + 1, *out);
  return S_OK;
}

}  // namespace

SensorProfile::SensorProfile(REFGUID type, UINT32 index, LPCWSTR constraints) {
  id.Type = type;
  id.Index = index;
  // A null pointer and an empty string are kept apart: only null makes GetConstraints return
  // S_FALSE.
  if (constraints != nullptr) {
    hasConstraints = true;
    constraints_ = constraints;
  }
}

STDMETHODIMP SensorProfile::GetProfileId(SENSORPROFILEID* out) {
  if (out == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> guard(lock);
  *out = id;
  return S_OK;
}

STDMETHODIMP SensorProfile::AddProfileFilter(UINT32 streamId, LPCWSTR filter) {
  if (filter == nullptr) return E_INVALIDARG;
  // Asked before anything changes, so an injected failure leaves the stored filters as they were.
  const HRESULT hr = InjectedFailure(L"AddProfileFilter");
  if (FAILED(hr)) return hr;
  std::lock_guard<std::mutex> guard(lock);
  // A second filter for the same stream replaces the first.
  filters[streamId] = filter;
  return S_OK;
}

STDMETHODIMP SensorProfile::IsMediaTypeSupported(UINT32, IMFMediaType*, BOOL*) { return E_NOTIMPL; }

STDMETHODIMP SensorProfile::AddBlockedControl(LPCWSTR control) {
  if (control == nullptr) return E_INVALIDARG;
  std::lock_guard<std::mutex> guard(lock);
  blockedControls.emplace_back(control);
  return S_OK;
}

STDMETHODIMP SensorProfile::GetProfileFilter(UINT32 streamId, LPWSTR* filter) {
  if (filter == nullptr) return E_POINTER;
  *filter = nullptr;
  std::lock_guard<std::mutex> guard(lock);
  const auto found = filters.find(streamId);
  // The output is already null here, so a caller never sees a stale pointer.
  if (found == filters.end()) return MF_E_NOT_FOUND;
  return CopyText(found->second, filter);
}

STDMETHODIMP SensorProfile::GetConstraints(LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  std::lock_guard<std::mutex> guard(lock);
  // S_FALSE passes a SUCCEEDED test, so callers must also check for the null string.
  if (!hasConstraints) return S_FALSE;
  return CopyText(constraints_, out);
}

STDAPI MFCreateSensorProfile(REFGUID ProfileType, UINT32 ProfileIndex, LPCWSTR Constraints,
                             IMFSensorProfile** ppProfile) {
  if (ppProfile == nullptr) return E_POINTER;
  *ppProfile = nullptr;
  const HRESULT hr = InjectedFailure(L"MFCreateSensorProfile");
  if (FAILED(hr)) return hr;
  // Make returns null when allocation fails; otherwise Detach passes the single reference to the
  // caller.
  ComPtr<SensorProfile> profile = Make<SensorProfile>(ProfileType, ProfileIndex, Constraints);
  if (!profile) return E_OUTOFMEMORY;
  *ppProfile = profile.Detach();
  return S_OK;
}
