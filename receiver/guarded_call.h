#pragma once
// The receiver's one guard against exceptions of the standard library (a failed allocation
// above all): what runs inside a platform callback or a core step that allocates goes through
// GuardedCall, so that no exception reaches the caller and a failure becomes an HRESULT.
#include <new>

#include "common/hresult.h"

// body() returns an HRESULT; E_OUTOFMEMORY when it throws std::bad_alloc, E_UNEXPECTED for any
// other exception.
template <typename Body>
HRESULT GuardedCall(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}
