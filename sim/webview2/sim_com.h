#pragma once
// The stand-in's COM base: one reference-counted object per (chained) interface.
#include <windows.h>
#include <wrl/client.h>

#include <new>
#include <utility>

namespace vireta::sim {

using Microsoft::WRL::ComPtr;

template <typename Interface>
class ComObject : public Interface {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !Answers(iid)) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    this->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;
  // Whether QueryInterface answers this IID (IUnknown is always answered).
  virtual bool Answers(REFIID iid) = 0;

 private:
  LONG references_ = 1;
};

// Makes an object whose creation reference the returned ComPtr owns (MinGW's Attach would add one).
template <typename T, typename... Args>
ComPtr<T> MakeObject(Args&&... args) {
  T* raw = new (std::nothrow) T(std::forward<Args>(args)...);
  ComPtr<T> object(raw);
  if (raw != nullptr) raw->Release();
  return object;
}

}  // namespace vireta::sim
