/*
 * Lets a pipeline hand a media source a default sample allocator and ask which allocator an output
 * stream uses; where the SDK declares the interface, everything below the guard is skipped.
 */
#pragma once
#include <mfidl.h>

#include "platform/mf/sdk_declarations.h"

#if !VIRETA_SDK_HAS_MF_DECLARATIONS
typedef enum MFSampleAllocatorUsage {
  MFSampleAllocatorUsage_UsesProvidedAllocator = 0,
  MFSampleAllocatorUsage_UsesCustomAllocator = 1,
  MFSampleAllocatorUsage_DoesNotAllocate = 2,
} MFSampleAllocatorUsage;

struct IMFSampleAllocatorControl : public IUnknown {
  /* Slot 3, just after IUnknown's three, with GetAllocatorUsage at 4; swapping them would send
     calls to the wrong method. */
  virtual HRESULT STDMETHODCALLTYPE SetDefaultAllocator(DWORD dwOutputStreamID, IUnknown* pAllocator) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAllocatorUsage(DWORD dwOutputStreamID, DWORD* pdwInputStreamID,
                                                      MFSampleAllocatorUsage* peUsage) = 0;
};
__CRT_UUID_DECL(IMFSampleAllocatorControl, 0xda62b958, 0x3a38, 0x4a97, 0xbd, 0x27, 0x14, 0x9c, 0x64, 0x0c, 0x07,
                0x71)
inline constexpr IID IID_IMFSampleAllocatorControl = {
    0xda62b958, 0x3a38, 0x4a97, {0xbd, 0x27, 0x14, 0x9c, 0x64, 0x0c, 0x07, 0x71}};
#endif
