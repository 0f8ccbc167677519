#include "tool/device_list.h"

#include <mfapi.h>

#include <iostream>

using Microsoft::WRL::ComPtr;

HRESULT EnumerateVideoDevices(VideoDeviceList* devices) {
  if (devices == nullptr) {
    return E_POINTER;
  }
  devices->clear();

  ComPtr<IMFAttributes> attributes;
  HRESULT hr = MFCreateAttributes(&attributes, 1);
  if (FAILED(hr)) {
    return hr;
  }
  hr = attributes->SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID);
  if (FAILED(hr)) {
    return hr;
  }
  IMFActivate** array = nullptr;
  UINT32 count = 0;
  hr = MFEnumDeviceSources(attributes.Get(), &array, &count);
  if (FAILED(hr)) {
    return hr;
  }
  TakeDeviceArray(array, count, devices);
  return S_OK;
}

void TakeDeviceArray(IMFActivate** array, UINT32 count, VideoDeviceList* devices) {
  devices->reserve(devices->size() + count);
  for (UINT32 i = 0; i < count; ++i) {
    // Not Attach: MinGW's Attach adds a reference, which would leak the platform's.
    ComPtr<IMFActivate> device;
    *device.ReleaseAndGetAddressOf() = array[i];
    devices->push_back(std::move(device));
  }
  CoTaskMemFree(array);
}

std::wstring GetFriendlyName(IMFActivate* device) {
  if (device == nullptr) {
    return L"<unnamed>";
  }
  wchar_t* name = nullptr;
  UINT32 length = 0;
  if (FAILED(device->GetAllocatedString(MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME, &name, &length)) || name == nullptr) {
    return L"<unnamed>";
  }
  // The length leaves out the terminating null. The copy has to be made before the platform's
  // string is freed.
  std::wstring result(name, length);
  CoTaskMemFree(name);
  return result;
}

HRESULT ListDevices() {
  VideoDeviceList devices;
  const HRESULT hr = EnumerateVideoDevices(&devices);
  if (FAILED(hr)) {
    return hr;
  }
  std::wcout << L"Video capture devices: " << devices.size() << L"\n";
  for (std::size_t i = 0; i < devices.size(); ++i) {
    std::wcout << L"  [" << i << L"] " << GetFriendlyName(devices[i].Get()) << L"\n";
  }
  return S_OK;
}
