#pragma once
// HRESULT and the codes that the portable cores return. On Windows they come from the
// platform headers; on the host they are defined with the same values so that cores and
// their tests compile unchanged in both trees.

#if defined(_WIN32)
#include <windows.h>  // HRESULT itself comes from the base headers
#include <winerror.h>
#include <mferror.h>
#else
#include <cstdint>

using HRESULT = std::int32_t;

#define VIRETA_HR(value) static_cast<HRESULT>(static_cast<std::uint32_t>(value))
#define S_OK VIRETA_HR(0x00000000u)
#define S_FALSE VIRETA_HR(0x00000001u)
#define E_FAIL VIRETA_HR(0x80004005u)
#define E_POINTER VIRETA_HR(0x80004003u)
#define E_NOINTERFACE VIRETA_HR(0x80004002u)
#define E_NOTIMPL VIRETA_HR(0x80004001u)
#define E_UNEXPECTED VIRETA_HR(0x8000FFFFu)
#define E_ACCESSDENIED VIRETA_HR(0x80070005u)
#define E_OUTOFMEMORY VIRETA_HR(0x8007000Eu)
#define E_INVALIDARG VIRETA_HR(0x80070057u)
#define MF_E_INVALIDMEDIATYPE VIRETA_HR(0xC00D36B4u)
#define MF_E_NOT_FOUND VIRETA_HR(0xC00D36D5u)
#define MF_E_NOT_AVAILABLE VIRETA_HR(0xC00D36D6u)
#define MF_E_NOT_INITIALIZED VIRETA_HR(0xC00D36B6u)
#define MF_E_SHUTDOWN VIRETA_HR(0xC00D3E85u)
#define MF_E_INVALIDREQUEST VIRETA_HR(0xC00D36B2u)

#define ERROR_INSUFFICIENT_BUFFER 122ul

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif

// A Windows error code x as an HRESULT: x itself when x <= 0, else (x & 0xFFFF) | 0x80070000.
constexpr HRESULT HresultFromWin32(unsigned long error) {
  return static_cast<HRESULT>(error) <= 0
             ? static_cast<HRESULT>(error)
             : static_cast<HRESULT>((error & 0x0000FFFFul) | 0x80070000ul);
}
