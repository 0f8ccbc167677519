/*
 * Declares a profile object with two interfaces over the same state: the platform's one, through
 * which a profile is filled, and a simulation one, through which its filters and constraints can
 * be read back.
 */
#pragma once
#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mf/mf.h"
#include "platform/wrl/wrl.h"
#include "sim/mfsensorgroup/sim_sensor_profile.h"

// A sensor profile that keeps its identity, constraints, per-stream filters and blocked controls.
class SensorProfile final
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
                                          IMFSensorProfile, ISimSensorProfile> {
 public:
  SensorProfile(REFGUID type, UINT32 index, LPCWSTR constraints);

  STDMETHODIMP GetProfileId(SENSORPROFILEID* id) override;
  STDMETHODIMP AddProfileFilter(UINT32 streamId, LPCWSTR filter) override;
  STDMETHODIMP IsMediaTypeSupported(UINT32 streamId, IMFMediaType* type, BOOL* supported) override;
  STDMETHODIMP AddBlockedControl(LPCWSTR control) override;

  STDMETHODIMP GetProfileFilter(UINT32 streamId, LPWSTR* filter) override;
  STDMETHODIMP GetConstraints(LPWSTR* constraints) override;

 private:
  // Held by the methods that touch the fields below; the constructor needs no lock, as nobody else
  // has the object yet.
  std::mutex lock;
  SENSORPROFILEID id{};
  bool hasConstraints = false;
  std::wstring constraints_;
  std::map<UINT32, std::wstring> filters;  // the last filter added for each stream
  // Kept in the order added, duplicates included.
  std::vector<std::wstring> blockedControls;
};
