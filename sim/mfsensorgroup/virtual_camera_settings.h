#pragma once
#include <windows.h>

#include <string>

// What the tests set for the stand-in virtual camera, read from the environment:
//   VIRETA_SIM_VIRTUAL_CAMERA_FAIL  "Method=0xHRESULT[,Method=0xHRESULT...]": the named
//                                   methods (MFCreateVirtualCamera, Start, Stop, Remove,
//                                   Shutdown) answer that HRESULT and change nothing.
//   VIRETA_SIM_VIRTUAL_CAMERA_LOG   a file that gets one line per call with its arguments and
//                                   its result.
//   VIRETA_SIM_VIRTUAL_CAMERA_KEY   the HKCU key under which the cameras' state is kept
//                                   (default "Software\Vireta\SimVirtualCameras").
namespace sim {

std::wstring SettingValue(const wchar_t* name);

// The HRESULT configured for `method`, or S_OK when none is.
HRESULT InjectedFailure(const wchar_t* method);

// Appends one line to the call log, when there is one.
void LogCall(const std::wstring& line);

std::wstring HresultText(HRESULT hr);

std::wstring StateKeyPath(const std::wstring& sourceId);

}  // namespace sim
