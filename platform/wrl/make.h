#pragma once
// Make<T>: non-throwing allocation; the returned ComPtr owns the object's initial reference.
#include <wrl/client.h>

#include <new>
#include <utility>

namespace Microsoft::WRL {

template <typename T, typename... Args>
ComPtr<T> Make(Args&&... args) {
  ComPtr<T> object;
  T* raw = new (std::nothrow) T(std::forward<Args>(args)...);
  // Not Attach: MinGW's Attach adds a reference, which would leak the initial one.
  *object.ReleaseAndGetAddressOf() = raw;
  return object;
}

}  // namespace Microsoft::WRL
