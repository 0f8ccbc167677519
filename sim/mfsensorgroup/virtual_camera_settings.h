#pragma once
#include <windows.h>

#include <string>

// What the tests set for the stand-in virtual camera, read from the environment (failures
// come through VIRETA_SIM_MFSENSORGROUP_FAIL, see failure_setting.h, with the names
// MFCreateVirtualCamera and IMFVirtualCamera::Start, ::Stop, ::Remove, ::Shutdown):
//   VIRETA_SIM_VIRTUAL_CAMERA_LOG   a file that gets one line per call with its arguments and
//                                   its result.
//   VIRETA_SIM_VIRTUAL_CAMERA_KEY   the HKCU key under which the cameras' state is kept
//                                   (default "Software\Vireta\SimVirtualCameras").
namespace sim {

std::wstring SettingValue(const wchar_t* name);

// Appends one line to the call log, when there is one.
void LogCall(const std::wstring& line);

std::wstring HresultText(HRESULT hr);

std::wstring StateKeyPath(const std::wstring& sourceId);

}  // namespace sim
