#pragma once
// The WebView2 loader, taken at run time from the program's folder or the system folders: the
// program starts without WebView2Loader.dll and reports its absence as a refused environment
// request.
#include "platform/webview2/webview2.h"

// CreateCoreWebView2EnvironmentWithOptions of the loader, or HRESULT_FROM_WIN32 of the load
// error when the DLL or its entry is missing. The DLL stays loaded for the process's life.
HRESULT CreateWebView2Environment(PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
                                  ICoreWebView2EnvironmentOptions* environmentOptions,
                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
