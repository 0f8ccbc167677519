#pragma once
// WebView2 for the program: the SDK's header when the toolchain has it, else our own
// declarations. The loader is taken at run time, so only the entry's type is needed here.

#if __has_include(<WebView2.h>)
#include <WebView2.h>
#else
#include "platform/webview2/webview2_platform.h"
#endif

namespace vireta {

inline constexpr wchar_t kWebView2LoaderName[] = L"WebView2Loader.dll";
inline constexpr char kCreateEnvironmentWithOptionsExport[] = "CreateCoreWebView2EnvironmentWithOptions";

// Type of the loader's CreateCoreWebView2EnvironmentWithOptions export, for GetProcAddress.
using CreateCoreWebView2EnvironmentWithOptionsFunction = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);

}  // namespace vireta
