#pragma once
// The stand-in's own reading interface: what a media source stored in a sensor profile.
#include <unknwn.h>

// {5E0B7C41-93A2-4D8E-B1F6-2C7D4A9E6B13}
struct ISimSensorProfile : public IUnknown {
  // The filter text added for a stream (CoTaskMemFree it); MF_E_NOT_FOUND when none.
  virtual HRESULT STDMETHODCALLTYPE GetProfileFilter(UINT32 streamId, LPWSTR* filter) = 0;
  // The constraints given at creation (CoTaskMemFree it); S_FALSE and null when none.
  virtual HRESULT STDMETHODCALLTYPE GetConstraints(LPWSTR* constraints) = 0;
};
__CRT_UUID_DECL(ISimSensorProfile, 0x5e0b7c41, 0x93a2, 0x4d8e, 0xb1, 0xf6, 0x2c, 0x7d, 0x4a, 0x9e, 0x6b, 0x13)
