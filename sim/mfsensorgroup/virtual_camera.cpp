// MFCreateVirtualCamera for hosts without the camera stack (Wine). The camera's registered
// and started state is kept per source identifier in the registry, so that it outlasts the
// process as the platform's system-wide registration does: "install" in one run, "stop" or
// "remove" in a later one.
#include <windows.h>
#include <mfapi.h>
#include <mferror.h>

#include <string>

#include "common/hresult.h"
#include "platform/mf/mf.h"
#include "platform/wrl/wrl.h"
#include "sim/mfsensorgroup/failure_setting.h"
#include "sim/mfsensorgroup/virtual_camera_settings.h"

using Microsoft::WRL::ChainInterfaces;
using Microsoft::WRL::ComPtr;
using Microsoft::WRL::RuntimeClass;
using Microsoft::WRL::RuntimeClassFlags;

namespace {

// The two flags kept for one source. Both false is the default and also what ReadState reports
// when no key exists, so "absent" and "not registered" are the same state.
struct CameraState {
  bool registered = false;
  bool started = false;
};

// A value that is missing, or too large for the four bytes offered here, reads as 0, so callers
// see an unset flag and not an error.
DWORD ReadFlag(HKEY key, const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof(value);
  return RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS
             ? value
             : 0;
}

// The registry is read afresh on each call and nothing is cached in the camera object, so another
// object or process that uses the same source identifier sees the latest state.
CameraState ReadState(const std::wstring& sourceId) {
  CameraState state;
  HKEY key = nullptr;
  // A key that cannot be opened leaves both flags false, which makes Stop and Remove answer
  // MF_E_INVALIDREQUEST.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, sim::StateKeyPath(sourceId).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    state.registered = ReadFlag(key, L"Registered") != 0;
    state.started = ReadFlag(key, L"Started") != 0;
    RegCloseKey(key);
  }
  return state;
}

// Stores the state as a key with two DWORD values. An unregistered camera has no key, so {false,
// false} deletes it, and a started flag without a registered one would not be stored.
HRESULT WriteState(const std::wstring& sourceId, const CameraState& state) {
  const std::wstring path = sim::StateKeyPath(sourceId);
  if (!state.registered) {
    const LSTATUS status = RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    // A key that is already gone is the wanted end state, so ERROR_FILE_NOT_FOUND counts as
    // success.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : HresultFromWin32(static_cast<unsigned long>(status));
  }
  HKEY key = nullptr;
  // Opens the key if it exists and otherwise creates it along with its missing parents, so the
  // first Start needs no setup.
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return HresultFromWin32(static_cast<unsigned long>(status));
  const DWORD registered = 1;
  const DWORD started = state.started ? 1 : 0;
  status = RegSetValueExW(key, L"Registered", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&registered), sizeof(DWORD));
  // Started is written only once Registered has been. status keeps the first failure, and the key
  // is closed on both paths before that failure is returned.
  if (status == ERROR_SUCCESS) {
    status = RegSetValueExW(key, L"Started", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&started), sizeof(DWORD));
  }
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? S_OK : HresultFromWin32(static_cast<unsigned long>(status));
}

// Passes hr through unchanged, so a method can log and return in one statement. The line is
// written after the work is done and so carries the final result, for example "Stop ->
// 0x00000000".
HRESULT Logged(const std::wstring& call, HRESULT hr) {
  sim::LogCall(call + L" -> " + sim::HresultText(hr));
  return hr;
}

// One object serves both interfaces: the camera methods work on the registry state of sourceId_,
// and the attribute methods forward to store_. The camera methods go through Logged; those that
// change state pass Checked first, so a shut down camera touches no registry key.
class VirtualCamera : public RuntimeClass<RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
                                          ChainInterfaces<IMFVirtualCamera, IMFAttributes>> {
 public:
  VirtualCamera(std::wstring sourceId, ComPtr<IMFAttributes> store)
      : sourceId_(std::move(sourceId)), store_(std::move(store)) {}
  // Runs when the last reference goes, not on each Release call, so this line in the log shows
  // that the program has let go of the camera completely.
  ~VirtualCamera() override { sim::LogCall(L"Release"); }

  // IMFVirtualCamera
  HRESULT STDMETHODCALLTYPE AddDeviceSourceInfo(LPCWSTR info) override {
    // The text goes to the log only and is not kept. A null pointer is logged as "null", since a
    // std::wstring cannot be built from one.
    return Logged(L"AddDeviceSourceInfo " + std::wstring(info ? info : L"null"), Alive());
  }
  HRESULT STDMETHODCALLTYPE AddProperty(const DEVPROPKEY*, DEVPROPTYPE, const BYTE*, ULONG) override {
    return Logged(L"AddProperty", Alive());
  }
  HRESULT STDMETHODCALLTYPE AddRegistryEntry(LPCWSTR name, LPCWSTR, DWORD, const BYTE*, ULONG) override {
    return Logged(L"AddRegistryEntry " + std::wstring(name ? name : L"null"), Alive());
  }

  // Start is also what registers the camera: it writes both flags whatever they were before, so
  // starting a started camera succeeds again. The callback is noted in the log as set or null, and
  // the outcome comes back as the return value.
  HRESULT STDMETHODCALLTYPE Start(IMFAsyncCallback* callback) override {
    const std::wstring call = std::wstring(L"Start callback=") + (callback ? L"set" : L"null");
    HRESULT hr = Checked(L"IMFVirtualCamera::Start");
    if (SUCCEEDED(hr)) hr = WriteState(sourceId_, {true, true});
    return Logged(call, hr);
  }

  HRESULT STDMETHODCALLTYPE Stop() override {
    HRESULT hr = Checked(L"IMFVirtualCamera::Stop");
    if (SUCCEEDED(hr)) {
      const CameraState state = ReadState(sourceId_);
      // Only a started camera can be stopped. {true, true} becomes {true, false}, so the
      // registration outlasts the stop, and a second Stop gets MF_E_INVALIDREQUEST.
      hr = state.started ? WriteState(sourceId_, {state.registered, false}) : MF_E_INVALIDREQUEST;
    }
    return Logged(L"Stop", hr);
  }

  HRESULT STDMETHODCALLTYPE Remove() override {
    HRESULT hr = Checked(L"IMFVirtualCamera::Remove");
    if (SUCCEEDED(hr)) {
      // Deletes the key, whether or not the camera is started, so no Stop is needed first. A
      // second Remove finds nothing registered and gets MF_E_INVALIDREQUEST.
      hr = ReadState(sourceId_).registered ? WriteState(sourceId_, {false, false}) : MF_E_INVALIDREQUEST;
    }
    return Logged(L"Remove", hr);
  }

  HRESULT STDMETHODCALLTYPE GetMediaSource(IMFMediaSource** source) override {
    // The out pointer is cleared before the failure is returned, so a caller that releases it
    // regardless does not touch a stale value.
    if (source) *source = nullptr;
    return Logged(L"GetMediaSource", E_NOTIMPL);
  }
  HRESULT STDMETHODCALLTYPE SendCameraProperty(REFGUID, ULONG, ULONG, void*, ULONG, void*, ULONG, ULONG*) override {
    return Logged(L"SendCameraProperty", E_NOTIMPL);
  }
  HRESULT STDMETHODCALLTYPE CreateSyncEvent(REFGUID, ULONG, ULONG, HANDLE, IMFCameraSyncObject** object) override {
    if (object) *object = nullptr;
    return Logged(L"CreateSyncEvent", E_NOTIMPL);
  }
  HRESULT STDMETHODCALLTYPE CreateSyncSemaphore(REFGUID, ULONG, ULONG, HANDLE, LONG,
                                                IMFCameraSyncObject** object) override {
    if (object) *object = nullptr;
    return Logged(L"CreateSyncSemaphore", E_NOTIMPL);
  }

  // Ends this object only: the registry is left alone, so a started camera stays started and a
  // later object can stop or remove it.
  HRESULT STDMETHODCALLTYPE Shutdown() override {
    const HRESULT hr = Checked(L"IMFVirtualCamera::Shutdown");
    // The flag is set only on success. After an injected failure the object stays usable and
    // Shutdown can be tried again; after a success the next one gets MF_E_SHUTDOWN.
    if (SUCCEEDED(hr)) shutDown_ = true;
    return Logged(L"Shutdown", hr);
  }

  // IMFAttributes: the camera's configuration store.
  HRESULT STDMETHODCALLTYPE GetItem(REFGUID key, PROPVARIANT* value) override { return store_->GetItem(key, value); }
  // Like the other attribute methods, this forwards straight to store_ without Alive or Logged, so
  // attributes stay reachable after Shutdown and add no lines to the call log.
  HRESULT STDMETHODCALLTYPE GetItemType(REFGUID key, MF_ATTRIBUTE_TYPE* type) override {
    return store_->GetItemType(key, type);
  }
  HRESULT STDMETHODCALLTYPE CompareItem(REFGUID key, REFPROPVARIANT value, BOOL* result) override {
    return store_->CompareItem(key, value, result);
  }
  HRESULT STDMETHODCALLTYPE Compare(IMFAttributes* other, MF_ATTRIBUTES_MATCH_TYPE type, BOOL* result) override {
    return store_->Compare(other, type, result);
  }
  HRESULT STDMETHODCALLTYPE GetUINT32(REFGUID key, UINT32* value) override { return store_->GetUINT32(key, value); }
  HRESULT STDMETHODCALLTYPE GetUINT64(REFGUID key, UINT64* value) override { return store_->GetUINT64(key, value); }
  HRESULT STDMETHODCALLTYPE GetDouble(REFGUID key, double* value) override { return store_->GetDouble(key, value); }
  HRESULT STDMETHODCALLTYPE GetGUID(REFGUID key, GUID* value) override { return store_->GetGUID(key, value); }
  HRESULT STDMETHODCALLTYPE GetStringLength(REFGUID key, UINT32* length) override {
    return store_->GetStringLength(key, length);
  }
  HRESULT STDMETHODCALLTYPE GetString(REFGUID key, LPWSTR value, UINT32 size, UINT32* length) override {
    return store_->GetString(key, value, size, length);
  }
  HRESULT STDMETHODCALLTYPE GetAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) override {
    return store_->GetAllocatedString(key, value, length);
  }
  HRESULT STDMETHODCALLTYPE GetBlobSize(REFGUID key, UINT32* size) override { return store_->GetBlobSize(key, size); }
  HRESULT STDMETHODCALLTYPE GetBlob(REFGUID key, UINT8* buffer, UINT32 size, UINT32* written) override {
    return store_->GetBlob(key, buffer, size, written);
  }
  HRESULT STDMETHODCALLTYPE GetAllocatedBlob(REFGUID key, UINT8** buffer, UINT32* size) override {
    return store_->GetAllocatedBlob(key, buffer, size);
  }
  HRESULT STDMETHODCALLTYPE GetUnknown(REFGUID key, REFIID riid, LPVOID* object) override {
    return store_->GetUnknown(key, riid, object);
  }
  HRESULT STDMETHODCALLTYPE SetItem(REFGUID key, REFPROPVARIANT value) override { return store_->SetItem(key, value); }
  HRESULT STDMETHODCALLTYPE DeleteItem(REFGUID key) override { return store_->DeleteItem(key); }
  HRESULT STDMETHODCALLTYPE DeleteAllItems() override { return store_->DeleteAllItems(); }
  HRESULT STDMETHODCALLTYPE SetUINT32(REFGUID key, UINT32 value) override { return store_->SetUINT32(key, value); }
  HRESULT STDMETHODCALLTYPE SetUINT64(REFGUID key, UINT64 value) override { return store_->SetUINT64(key, value); }
  HRESULT STDMETHODCALLTYPE SetDouble(REFGUID key, double value) override { return store_->SetDouble(key, value); }
  HRESULT STDMETHODCALLTYPE SetGUID(REFGUID key, REFGUID value) override { return store_->SetGUID(key, value); }
  HRESULT STDMETHODCALLTYPE SetString(REFGUID key, LPCWSTR value) override { return store_->SetString(key, value); }
  HRESULT STDMETHODCALLTYPE SetBlob(REFGUID key, const UINT8* buffer, UINT32 size) override {
    return store_->SetBlob(key, buffer, size);
  }
  HRESULT STDMETHODCALLTYPE SetUnknown(REFGUID key, IUnknown* object) override {
    return store_->SetUnknown(key, object);
  }
  HRESULT STDMETHODCALLTYPE LockStore() override { return store_->LockStore(); }
  HRESULT STDMETHODCALLTYPE UnlockStore() override { return store_->UnlockStore(); }
  HRESULT STDMETHODCALLTYPE GetCount(UINT32* count) override { return store_->GetCount(count); }
  HRESULT STDMETHODCALLTYPE GetItemByIndex(UINT32 index, GUID* key, PROPVARIANT* value) override {
    return store_->GetItemByIndex(index, key, value);
  }
  HRESULT STDMETHODCALLTYPE CopyAllItems(IMFAttributes* destination) override {
    return store_->CopyAllItems(destination);
  }

 private:
  // Tells whether this object was shut down; it says nothing about the registered or started
  // state, which lives in the registry.
  HRESULT Alive() const { return shutDown_ ? MF_E_SHUTDOWN : S_OK; }
  // Shut down first, then a failure that the test asked for.
  HRESULT Checked(const wchar_t* method) const {
    // The method text is the name that a test uses to select the failure, so it must match the
    // names listed in virtual_camera_settings.h exactly.
    const HRESULT hr = Alive();
    return FAILED(hr) ? hr : InjectedFailure(method);
  }

  // Names the registry key, so two cameras with the same identifier share one state.
  const std::wstring sourceId_;
  // Created for this camera in MFCreateVirtualCamera and held for its whole life, so the
  // forwarding methods need no null check.
  const ComPtr<IMFAttributes> store_;
  bool shutDown_ = false;  // the tool calls from one thread
};

// Lets the log line be built before the arguments are checked, when the strings may still be null.
std::wstring Text(const wchar_t* value) { return value ? value : L"null"; }

}  // namespace

// Creates the object only; nothing is written to the registry until Start. Lifetime, access, the
// friendly name and the categories appear in the log line but are not stored in the camera.
STDAPI MFCreateVirtualCamera(MFVirtualCameraType type, MFVirtualCameraLifetime lifetime, MFVirtualCameraAccess access,
                             LPCWSTR friendlyName, LPCWSTR sourceId, const GUID* categories, ULONG categoryCount,
                             IMFVirtualCamera** virtualCamera) {
  // Built before the checks, so that a refused call is logged with its arguments too.
  const std::wstring call = L"MFCreateVirtualCamera type=" + std::to_wstring(type) +
                            L" lifetime=" + std::to_wstring(lifetime) + L" access=" + std::to_wstring(access) +
                            L" friendlyName=" + Text(friendlyName) + L" sourceId=" + Text(sourceId) +
                            L" categories=" + (categories ? L"set" : L"null") +
                            L" categoryCount=" + std::to_wstring(categoryCount);
  // Must come before the next statement, which writes through the pointer.
  if (virtualCamera == nullptr) return Logged(call, E_POINTER);
  *virtualCamera = nullptr;
  // Null categories are accepted only with a count of 0: null with 2 is refused, null with 0
  // passes.
  if (type != MFVirtualCameraType_SoftwareCameraSource || friendlyName == nullptr || sourceId == nullptr ||
      (categories == nullptr && categoryCount != 0)) {
    return Logged(call, E_INVALIDARG);
  }
  // Asked after the argument checks, so a bad argument gives E_INVALIDARG even when a failure is
  // set for this call.
  HRESULT hr = InjectedFailure(L"MFCreateVirtualCamera");
  if (FAILED(hr)) return Logged(call, hr);

  ComPtr<IMFAttributes> store;
  // 0 is only the initial size; the store grows as attributes are set.
  hr = MFCreateAttributes(&store, 0);
  if (FAILED(hr)) return Logged(call, hr);
  // The identifier is copied into the object, so the caller's string need not outlive this call.
  // The one reference held here goes to the caller through Detach.
  ComPtr<VirtualCamera> camera = Microsoft::WRL::Make<VirtualCamera>(sourceId, store);
  if (!camera) return Logged(call, E_OUTOFMEMORY);
  *virtualCamera = camera.Detach();
  return Logged(call, S_OK);
}
