#include "receiver/webview2_loader.h"

#include "common/hresult.h"

HRESULT CreateWebView2Environment(PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
                                  ICoreWebView2EnvironmentOptions* environmentOptions,
                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // Only the program's own folder and the system folders: a bare LoadLibraryW would also take
  // a WebView2Loader.dll from the current folder or PATH. Never freed: the browser objects
  // that the loader hands out run code of this DLL.
  HMODULE loader = LoadLibraryExW(vireta::kWebView2LoaderName, nullptr,
                                  LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (loader == nullptr) return HresultFromWin32(GetLastError());
  auto create = reinterpret_cast<vireta::CreateCoreWebView2EnvironmentWithOptionsFunction>(
      reinterpret_cast<void*>(GetProcAddress(loader, vireta::kCreateEnvironmentWithOptionsExport)));
  if (create == nullptr) return HresultFromWin32(GetLastError());
  return create(browserExecutableFolder, userDataFolder, environmentOptions, handler);
}
