/*
 * Leads a COM client from the class id to a ready activation object. GetClassObject checks the id
 * and makes a factory, whose CreateInstance makes an Activation and gives it an empty attribute
 * store before anyone sees it. CanUnloadNow reads the WRL module's count of live objects.
 */
#include "media_source/class_factory.h"

#include <mfapi.h>

#include "common/camera_identity.h"
#include "media_source/activation.h"

using Microsoft::WRL::ComPtr;
using Microsoft::WRL::Make;

namespace vireta {

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  ComPtr<Activation> activation = Make<Activation>();
  if (!activation) return E_OUTOFMEMORY;
  ComPtr<IMFAttributes> store;
  const HRESULT hr = MFCreateAttributes(&store, 4);
  if (FAILED(hr)) return hr;
  activation->SetAttributeStore(store.Get());
  // For other interfaces the ComPtr frees the new activation on return.
  if (riid != __uuidof(IUnknown) && riid != __uuidof(IMFActivate) && riid != __uuidof(IMFAttributes)) {
    return E_NOINTERFACE;
  }
  return activation->QueryInterface(riid, object);
}

STDMETHODIMP ClassFactory::LockServer(BOOL) { return S_OK; }

HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // All 16 bytes.
  if (!IsEqualGUID(rclsid, VirtualCameraClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  // Creates the module object before the first Make, so that it is there to count the factory.
  Microsoft::WRL::Module<Microsoft::WRL::InProc>::GetModule();
  ComPtr<ClassFactory> factory = Make<ClassFactory>();
  if (!factory) return E_OUTOFMEMORY;
  if (riid != __uuidof(IUnknown) && riid != __uuidof(IClassFactory)) return E_NOINTERFACE;
  return factory->QueryInterface(riid, object);
}

HRESULT CanUnloadNow() {
  return Microsoft::WRL::Module<Microsoft::WRL::InProc>::GetModule().GetObjectCount() == 0 ? S_OK : S_FALSE;
}

}  // namespace vireta
