/*
 * Adds a settable and readable stream state to IMFMediaStream where the toolchain does not declare
 * it; the two methods take the vtable slots after the base's, setter first.
 */
#pragma once
#include <mfidl.h>

#include "platform/mf/sdk_declarations.h"

#if !VIRETA_SDK_HAS_MF_DECLARATIONS
struct IMFMediaStream2 : public IMFMediaStream {
  virtual HRESULT STDMETHODCALLTYPE SetStreamState(MF_STREAM_STATE value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStreamState(MF_STREAM_STATE* value) = 0;
};
__CRT_UUID_DECL(IMFMediaStream2, 0xc5bc37d6, 0x75c7, 0x46a1, 0xa1, 0x32, 0x81, 0xb5, 0xf7, 0x23, 0xc2, 0x0f)
inline constexpr IID IID_IMFMediaStream2 = {
    0xc5bc37d6, 0x75c7, 0x46a1, {0xa1, 0x32, 0x81, 0xb5, 0xf7, 0x23, 0xc2, 0x0f}};
#endif
