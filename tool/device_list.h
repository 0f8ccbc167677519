#pragma once
#include <windows.h>
#include <mfidl.h>
#include <wrl/client.h>

#include <string>
#include <vector>

using VideoDeviceList = std::vector<Microsoft::WRL::ComPtr<IMFActivate>>;

// Fills `devices` with the video capture devices in the platform's order; empty on failure.
HRESULT EnumerateVideoDevices(VideoDeviceList* devices);

// Appends the devices of an array that the platform handed out, taking over the reference
// it holds on each (none added, none dropped), and frees the array.
void TakeDeviceArray(IMFActivate** array, UINT32 count, VideoDeviceList* devices);

// The device's friendly name, or "<unnamed>" when it has none that can be read.
std::wstring GetFriendlyName(IMFActivate* device);

// The "list" command.
HRESULT ListDevices();
