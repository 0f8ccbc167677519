/*
 * Declares the COM object that the loader's environment request hands to the program, from a task
 * posted to the session's queue. It shares ownership of the session, so the session lives at least
 * as long as the object.
 */
#pragma once
// The environment: makes controllers (answered later through the session's queue) and
// shared buffers.
#include <memory>
#include <string>

#include "platform/webview2/webview2_platform.h"
#include "sim/webview2/sim_com.h"

namespace vireta::sim {

class Session;

class Environment final : public ComObject<ICoreWebView2Environment12> {
 public:
  Environment(std::shared_ptr<Session> session, std::wstring userDataFolder);
  ~Environment() override;

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) override;
  HRESULT STDMETHODCALLTYPE get_UserDataFolder(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE CreateSharedBuffer(UINT64 size, ICoreWebView2SharedBuffer** value) override;

 protected:
  bool Answers(REFIID iid) override;

 private:
  void CompleteController(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler, HWND parentWindow);

  std::shared_ptr<Session> session_;
  // Empty when the program named no folder, since the loader turns a null path into an empty
  // string.
  std::wstring userDataFolder_;
};

inline constexpr wchar_t kBrowserVersion[] = L"120.0.0.0 vireta-stand-in";

}  // namespace vireta::sim
