/*
 * Hands out media sources on request and carries the attributes that seed them. Attribute calls
 * pass straight to a store, which SetAttributeStore has to supply first. ActivateObject builds a
 * source, lets it copy that store, gives the caller an interface and keeps a reference of its own.
 * ShutdownObject and DetachObject work on that kept reference: the first ends the source, the
 * second only lets go of it.
 */
#include "media_source/activation.h"

#include <mferror.h>

using Microsoft::WRL::ComPtr;
using Microsoft::WRL::Make;

namespace vireta {

Activation::~Activation() {
  // Released, never shut down: its holder decides when it ends.
  cachedSource.Reset();
  attributes.Reset();
}

// Every attribute method: the store's own method and result, or MF_E_NOT_INITIALIZED.
#define VIRETA_FORWARD(call) \
  if (!attributes) return MF_E_NOT_INITIALIZED; \
  return attributes->call

// The macro expands to a test and a return, so it can only stand as the whole body of a method.
STDMETHODIMP Activation::GetItem(REFGUID key, PROPVARIANT* value) { VIRETA_FORWARD(GetItem(key, value)); }
STDMETHODIMP Activation::GetItemType(REFGUID key, MF_ATTRIBUTE_TYPE* type) { VIRETA_FORWARD(GetItemType(key, type)); }
STDMETHODIMP Activation::CompareItem(REFGUID key, REFPROPVARIANT value, BOOL* result) { VIRETA_FORWARD(CompareItem(key, value, result)); }
// The store does the comparing, so "our" items in the match type are the store's and "their" items
// are those of the argument.
STDMETHODIMP Activation::Compare(IMFAttributes* theirs, MF_ATTRIBUTES_MATCH_TYPE matchType, BOOL* result) { VIRETA_FORWARD(Compare(theirs, matchType, result)); }
STDMETHODIMP Activation::GetUINT32(REFGUID key, UINT32* value) { VIRETA_FORWARD(GetUINT32(key, value)); }
STDMETHODIMP Activation::GetUINT64(REFGUID key, UINT64* value) { VIRETA_FORWARD(GetUINT64(key, value)); }
STDMETHODIMP Activation::GetDouble(REFGUID key, double* value) { VIRETA_FORWARD(GetDouble(key, value)); }
STDMETHODIMP Activation::GetGUID(REFGUID key, GUID* value) { VIRETA_FORWARD(GetGUID(key, value)); }
STDMETHODIMP Activation::GetStringLength(REFGUID key, UINT32* length) { VIRETA_FORWARD(GetStringLength(key, length)); }
STDMETHODIMP Activation::GetString(REFGUID key, LPWSTR value, UINT32 size, UINT32* length) { VIRETA_FORWARD(GetString(key, value, size, length)); }
STDMETHODIMP Activation::GetAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) { VIRETA_FORWARD(GetAllocatedString(key, value, length)); }
STDMETHODIMP Activation::GetBlobSize(REFGUID key, UINT32* size) { VIRETA_FORWARD(GetBlobSize(key, size)); }
STDMETHODIMP Activation::GetBlob(REFGUID key, UINT8* buffer, UINT32 bufferSize, UINT32* blobSize) { VIRETA_FORWARD(GetBlob(key, buffer, bufferSize, blobSize)); }
STDMETHODIMP Activation::GetAllocatedBlob(REFGUID key, UINT8** buffer, UINT32* size) { VIRETA_FORWARD(GetAllocatedBlob(key, buffer, size)); }
STDMETHODIMP Activation::GetUnknown(REFGUID key, REFIID riid, LPVOID* object) { VIRETA_FORWARD(GetUnknown(key, riid, object)); }
STDMETHODIMP Activation::SetItem(REFGUID key, REFPROPVARIANT value) { VIRETA_FORWARD(SetItem(key, value)); }
STDMETHODIMP Activation::DeleteItem(REFGUID key) { VIRETA_FORWARD(DeleteItem(key)); }
STDMETHODIMP Activation::DeleteAllItems() { VIRETA_FORWARD(DeleteAllItems()); }
STDMETHODIMP Activation::SetUINT32(REFGUID key, UINT32 value) { VIRETA_FORWARD(SetUINT32(key, value)); }
STDMETHODIMP Activation::SetUINT64(REFGUID key, UINT64 value) { VIRETA_FORWARD(SetUINT64(key, value)); }
STDMETHODIMP Activation::SetDouble(REFGUID key, double value) { VIRETA_FORWARD(SetDouble(key, value)); }
STDMETHODIMP Activation::SetGUID(REFGUID key, REFGUID value) { VIRETA_FORWARD(SetGUID(key, value)); }
STDMETHODIMP Activation::SetString(REFGUID key, LPCWSTR value) { VIRETA_FORWARD(SetString(key, value)); }
STDMETHODIMP Activation::SetBlob(REFGUID key, const UINT8* buffer, UINT32 size) { VIRETA_FORWARD(SetBlob(key, buffer, size)); }
STDMETHODIMP Activation::SetUnknown(REFGUID key, IUnknown* object) { VIRETA_FORWARD(SetUnknown(key, object)); }
// This locks the attribute store alone; cachedSource is not covered by it.
STDMETHODIMP Activation::LockStore() { VIRETA_FORWARD(LockStore()); }
STDMETHODIMP Activation::UnlockStore() { VIRETA_FORWARD(UnlockStore()); }
STDMETHODIMP Activation::GetCount(UINT32* count) { VIRETA_FORWARD(GetCount(count)); }
STDMETHODIMP Activation::GetItemByIndex(UINT32 index, GUID* key, PROPVARIANT* value) { VIRETA_FORWARD(GetItemByIndex(index, key, value)); }
STDMETHODIMP Activation::CopyAllItems(IMFAttributes* destination) { VIRETA_FORWARD(CopyAllItems(destination)); }

#undef VIRETA_FORWARD

// cachedSource is replaced only at the very end, so a failed activation leaves the source of an
// earlier one in place.
STDMETHODIMP Activation::ActivateObject(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  ComPtr<MediaSource> source = Make<MediaSource>();
  if (!source) return E_OUTOFMEMORY;
  // Without a store this passes null, which Initialize accepts: the source then starts from an
  // empty attribute set.
  HRESULT hr = source->Initialize(attributes.Get());
  if (SUCCEEDED(hr)) {
    // The caller gets a reference of its own here, independent of the one kept in cachedSource.
    hr = source->QueryInterface(riid, object);
  }
  // Both a failed Initialize and an unsupported riid end here. Shutdown copes with a half-built
  // source because it tests each member before using it.
  if (FAILED(hr)) {
    // Its stream holds a reference to it: Shutdown breaks that cycle so the source goes.
    source->Shutdown();
    return hr;
  }
  cachedSource = source;
  return S_OK;
}

STDMETHODIMP Activation::ShutdownObject() {
  // With nothing activated, or after DetachObject, there is nothing to end and that counts as
  // success. The reference stays after a shutdown, so a repeated call reaches Shutdown again,
  // which then simply returns S_OK.
  if (!cachedSource) return S_OK;
  return cachedSource->Shutdown();
}

// The source keeps running for whoever else holds it, and ShutdownObject can no longer reach it.
STDMETHODIMP Activation::DetachObject() {
  cachedSource.Reset();
  return S_OK;
}

}  // namespace vireta
