#pragma once
// The camera's identity, shared by the media source, the receiver and the tool.

inline constexpr wchar_t VirtualCameraFriendlyName[] = L"Vireta Virtual Camera";
// The class identifier in braced upper-case text: the source identifier of the camera.
inline constexpr wchar_t VirtualCameraSourceId[] = L"{A42D576C-2AD1-4D63-94B0-31E96BDCA54F}";
// Created by the receiver, set by the media source while it hands out samples.
inline constexpr wchar_t CameraUsageEventName[] = L"Global\\ViretaVirtualCameraSample-v1";

#if defined(_WIN32)
#include <guiddef.h>
inline constexpr GUID VirtualCameraClsid = {
    0xA42D576C, 0x2AD1, 0x4D63, {0x94, 0xB0, 0x31, 0xE9, 0x6B, 0xDC, 0xA5, 0x4F}};
#endif
