#pragma once
#include <windows.h>
#include <unknwn.h>

#include "platform/wrl/wrl.h"

namespace vireta {

// Makes the camera's activation objects; a fresh factory for every DllGetClassObject.
class ClassFactory final
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
                                          IClassFactory> {
 public:
  ClassFactory() = default;
  ~ClassFactory() override = default;

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
  // Only live objects keep the library loaded, so locks change no count.
  STDMETHODIMP LockServer(BOOL lock) override;
};

// The entry points' work, also callable by tests linked with the library.
HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** object);
HRESULT CanUnloadNow();

}  // namespace vireta
