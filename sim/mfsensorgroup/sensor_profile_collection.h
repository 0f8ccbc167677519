/*
 * Declares a COM list of profiles that keeps them in the order added and holds a reference to each
 * until it is removed or the list is destroyed.
 */
#pragma once
#include <windows.h>

#include <mutex>
#include <vector>

#include "platform/mf/mf.h"
#include "platform/wrl/wrl.h"

// An ordered list of sensor profiles.
class SensorProfileCollection final
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
                                          IMFSensorProfileCollection> {
 public:
  STDMETHODIMP_(DWORD) GetProfileCount() override;
  STDMETHODIMP GetProfile(DWORD index, IMFSensorProfile** profile) override;
  STDMETHODIMP AddProfile(IMFSensorProfile* profile) override;
  STDMETHODIMP FindProfile(SENSORPROFILEID* id, IMFSensorProfile** profile) override;
  // Removal shifts later indexes, so positions obtained before it may no longer be right.
  STDMETHODIMP_(void) RemoveProfileByIndex(DWORD index) override;
  STDMETHODIMP_(void) RemoveProfile(SENSORPROFILEID* id) override;

 private:
  std::mutex lock;
  std::vector<Microsoft::WRL::ComPtr<IMFSensorProfile>> profiles;  // guarded by `lock`
};
