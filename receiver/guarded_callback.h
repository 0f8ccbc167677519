#pragma once
// The receiver's WebView2 handlers: an exception that left Invoke would end the program inside
// the runtime, so every handler runs its body through GuardedCall.
#include <utility>

#include "platform/wrl/wrl.h"
#include "receiver/guarded_call.h"

// Like WRL's Callback<Handler>(body), with body's exceptions turned into its HRESULT.
template <typename Handler, typename Body>
Microsoft::WRL::ComPtr<Handler> GuardedCallback(Body body) {
  return Microsoft::WRL::Callback<Handler>([body = std::move(body)](auto... args) -> HRESULT {
    return GuardedCall([&] { return body(args...); });
  });
}
