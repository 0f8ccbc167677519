#pragma once
// Callback<I>: wraps a callable (or an object and a member function) into a COM object that
// implements the handler interface I, whose single method Invoke forwards to the callable.
#include <type_traits>
#include <utility>

#include "platform/wrl/make.h"
#include "platform/wrl/runtime_class.h"

namespace Microsoft::WRL {
namespace Details {

template <typename TDelegateInterface, typename TCallback, typename Signature>
class DelegateObject;

template <typename TDelegateInterface, typename TCallback, typename C, typename... Args>
class DelegateObject<TDelegateInterface, TCallback, HRESULT (C::*)(Args...)> final
    : public RuntimeClass<RuntimeClassFlags<Delegate>, TDelegateInterface> {
 public:
  explicit DelegateObject(TCallback callback) : callback_(std::move(callback)) {}
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return callback_(args...); }

 private:
  TCallback callback_;
};

}  // namespace Details

template <typename TDelegateInterface, typename TCallback>
ComPtr<TDelegateInterface> Callback(TCallback&& callback) {
  static_assert(std::is_base_of_v<IUnknown, TDelegateInterface>, "a handler interface derives from IUnknown");
  using Object =
      Details::DelegateObject<TDelegateInterface, std::decay_t<TCallback>, decltype(&TDelegateInterface::Invoke)>;
  return Make<Object>(std::forward<TCallback>(callback));
}

// The object is not referenced: it must outlive the handler.
template <typename TDelegateInterface, typename TObject, typename... Args>
ComPtr<TDelegateInterface> Callback(TObject* object, HRESULT (TObject::*method)(Args...)) {
  return Callback<TDelegateInterface>([object, method](Args... args) { return (object->*method)(args...); });
}

}  // namespace Microsoft::WRL
