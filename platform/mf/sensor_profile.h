/*
 * Supplies the types for building a collection of sensor profiles: an id names a profile, filters
 * tie it to streams, and finished profiles are added to the collection. Where the SDK declares
 * them, only the kernel-streaming headers are pulled in. Otherwise the structs below restate the
 * platform's layout, in which method order fixes the vtable slots.
 */
#pragma once
// Sensor profiles (mfsensorgroup.dll) and the legacy camera profile.
#include <mfidl.h>

#include "platform/mf/sdk_declarations.h"

#if VIRETA_SDK_HAS_MF_DECLARATIONS
#include <ks.h>
#include <ksmedia.h>
#else
// Crosses the interface by pointer, so its layout is fixed at 16 + 4 + 4 = 24 bytes; Unused has to
// stay for the size to hold.
typedef struct {
  GUID Type;
  UINT32 Index;
  UINT32 Unused;
} SENSORPROFILEID;

struct IMFSensorProfile : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetProfileId(SENSORPROFILEID* pId) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddProfileFilter(UINT32 StreamId, LPCWSTR wzFilterSetString) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsMediaTypeSupported(UINT32 StreamId, IMFMediaType* pMediaType,
                                                         BOOL* pfSupported) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddBlockedControl(LPCWSTR wzBlockedControl) = 0;
};
__CRT_UUID_DECL(IMFSensorProfile, 0x22f765d1, 0x8dab, 0x4107, 0x84, 0x6d, 0x56, 0xba, 0xf7, 0x22, 0x15, 0xe7)
inline constexpr IID IID_IMFSensorProfile = {
    0x22f765d1, 0x8dab, 0x4107, {0x84, 0x6d, 0x56, 0xba, 0xf7, 0x22, 0x15, 0xe7}};

// Two methods return void and one DWORD, as in the platform's declaration.
struct IMFSensorProfileCollection : public IUnknown {
  // Returns the count itself and not an HRESULT, so GetProfile takes indexes from 0 to the count
  // minus 1.
  virtual DWORD STDMETHODCALLTYPE GetProfileCount() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProfile(DWORD Index, IMFSensorProfile** ppProfile) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddProfile(IMFSensorProfile* pProfile) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindProfile(SENSORPROFILEID* ProfileId, IMFSensorProfile** ppProfile) = 0;
  // No result comes back, so a caller cannot learn from this call whether an entry was removed.
  virtual void STDMETHODCALLTYPE RemoveProfileByIndex(DWORD Index) = 0;
  virtual void STDMETHODCALLTYPE RemoveProfile(SENSORPROFILEID* ProfileId) = 0;
};
__CRT_UUID_DECL(IMFSensorProfileCollection, 0xc95ea55b, 0x0187, 0x48be, 0x93, 0x53, 0x8d, 0x25, 0x07, 0x66, 0x23,
                0x51)
inline constexpr IID IID_IMFSensorProfileCollection = {
    0xc95ea55b, 0x0187, 0x48be, {0x93, 0x53, 0x8d, 0x25, 0x07, 0x66, 0x23, 0x51}};

STDAPI MFCreateSensorProfile(REFGUID ProfileType, UINT32 ProfileIndex, LPCWSTR Constraints,
                             IMFSensorProfile** ppProfile);
// Despite its name, ppSensorProfile receives the collection, as a reference the caller must
// release.
STDAPI MFCreateSensorProfileCollection(IMFSensorProfileCollection** ppSensorProfile);

// IUnknown holding an IMFSensorProfileCollection.
inline constexpr GUID MF_DEVICEMFT_SENSORPROFILE_COLLECTION = {
    0x36ebdc44, 0xb12c, 0x441b, {0x89, 0xf4, 0x08, 0xb2, 0xf4, 0x1a, 0x9c, 0xfc}};

// The legacy profile always has index 0.
inline constexpr GUID KSCAMERAPROFILE_Legacy = {
    0xb4894d81, 0x62b7, 0x4eec, {0x87, 0x40, 0x80, 0x65, 0x8c, 0x4a, 0x9d, 0x3e}};
#endif
