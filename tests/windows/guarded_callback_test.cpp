// The receiver's WebView2 handlers: whatever their body throws, Invoke answers an HRESULT.
#include <gtest/gtest.h>
#include <windows.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "platform/webview2/webview2.h"
#include "receiver/guarded_callback.h"

namespace {

using Microsoft::WRL::ComPtr;

TEST(GuardedCallback, InvokeAnswersTheBodysResultOrTheHresultOfItsException) {
  struct Case {
    const char* name;
    int body;  // 0 returns S_FALSE, 1 allocates beyond memory, 2 throws another exception
    HRESULT expected;
  };
  const Case cases[] = {
      {"returns", 0, S_FALSE},
      {"runs out of memory", 1, E_OUTOFMEMORY},
      {"throws something else", 2, E_UNEXPECTED},
  };
  for (const Case& c : cases) {
    auto* const sentArgs = reinterpret_cast<ICoreWebView2WebMessageReceivedEventArgs*>(0x1000);
    ICoreWebView2WebMessageReceivedEventArgs* seenArgs = nullptr;
    ComPtr<ICoreWebView2WebMessageReceivedEventHandler> handler =
        GuardedCallback<ICoreWebView2WebMessageReceivedEventHandler>(
            [&c, &seenArgs](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
              seenArgs = args;
              if (c.body == 1) {
                // A real failed allocation, as a page's huge message would meet it.
                std::vector<char> hog;
                hog.reserve(hog.max_size());
              }
              if (c.body == 2) throw std::runtime_error("handler failed");
              return S_FALSE;
            });
    ASSERT_TRUE(handler) << c.name;
    EXPECT_EQ(handler->Invoke(nullptr, sentArgs), c.expected) << c.name;
    EXPECT_EQ(seenArgs, sentArgs) << c.name;
  }
}

}  // namespace
