/*
 * Implements the profile list and its exported creation function. Profiles are held by reference,
 * not copied, and are found either by position or by identity. Adding and creating consult
 * InjectedFailure before they change anything.
 */
#include "sim/mfsensorgroup/sensor_profile_collection.h"

#include <mferror.h>

#include "sim/mfsensorgroup/failure_setting.h"

using Microsoft::WRL::ComPtr;
using Microsoft::WRL::Make;

namespace {

// Only the type and index are compared. A profile that can't give its identity matches nothing.
bool SameId(IMFSensorProfile* profile, const SENSORPROFILEID& wanted) {
  SENSORPROFILEID id{};
  return SUCCEEDED(profile->GetProfileId(&id)) && IsEqualGUID(id.Type, wanted.Type) && id.Index == wanted.Index;
}

}  // namespace

STDMETHODIMP_(DWORD) SensorProfileCollection::GetProfileCount() {
  std::lock_guard<std::mutex> guard(lock);
  return static_cast<DWORD>(profiles.size());
}

STDMETHODIMP SensorProfileCollection::GetProfile(DWORD index, IMFSensorProfile** profile) {
  if (profile == nullptr) return E_POINTER;
  *profile = nullptr;
  std::lock_guard<std::mutex> guard(lock);
  // Valid indexes run from 0 to count - 1, so an empty list refuses them all.
  if (index >= profiles.size()) return E_INVALIDARG;
  // CopyTo adds a reference for the caller while the lock is held, so a removal on another thread
  // can't release the profile first.
  return profiles[index].CopyTo(profile);
}

STDMETHODIMP SensorProfileCollection::AddProfile(IMFSensorProfile* profile) {
  if (profile == nullptr) return E_INVALIDARG;
  const HRESULT hr = InjectedFailure(L"AddProfile");
  if (FAILED(hr)) return hr;
  std::lock_guard<std::mutex> guard(lock);
  // The list takes its own reference and doesn't look for duplicates, so the same identity can
  // occur twice.
  profiles.emplace_back(profile);
  return S_OK;
}

STDMETHODIMP SensorProfileCollection::FindProfile(SENSORPROFILEID* id, IMFSensorProfile** profile) {
  if (id == nullptr || profile == nullptr) return E_POINTER;
  *profile = nullptr;
  std::lock_guard<std::mutex> guard(lock);
  for (const auto& candidate : profiles) {
    // With duplicates, the one added first is returned.
    if (SameId(candidate.Get(), *id)) return candidate.CopyTo(profile);
  }
  return MF_E_NOT_FOUND;
}

STDMETHODIMP_(void) SensorProfileCollection::RemoveProfileByIndex(DWORD index) {
  std::lock_guard<std::mutex> guard(lock);
  // An index out of range is ignored, as the method can't report an error. Later profiles move
  // down by one.
  if (index < profiles.size()) profiles.erase(profiles.begin() + index);
}

STDMETHODIMP_(void) SensorProfileCollection::RemoveProfile(SENSORPROFILEID* id) {
  if (id == nullptr) return;
  std::lock_guard<std::mutex> guard(lock);
  for (auto it = profiles.begin(); it != profiles.end(); ++it) {
    if (SameId(it->Get(), *id)) {
      // Erasing invalidates the iterator, so the loop must end here; a later duplicate stays in
      // the list.
      profiles.erase(it);
      return;
    }
  }
}

STDAPI MFCreateSensorProfileCollection(IMFSensorProfileCollection** ppSensorProfile) {
  if (ppSensorProfile == nullptr) return E_POINTER;
  *ppSensorProfile = nullptr;
  const HRESULT hr = InjectedFailure(L"MFCreateSensorProfileCollection");
  if (FAILED(hr)) return hr;
  ComPtr<SensorProfileCollection> collection = Make<SensorProfileCollection>();
  if (!collection) return E_OUTOFMEMORY;
  *ppSensorProfile = collection.Detach();
  return S_OK;
}
