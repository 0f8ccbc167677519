/*
 * Holds the window state the program sets and owns the web view, while everything shared with the
 * other objects goes through the session.
 */
#pragma once
// The controller: bounds, visibility and the browser object of one parent window.
#include <memory>

#include "platform/webview2/webview2_platform.h"
#include "sim/webview2/sim_com.h"
#include "sim/webview2/web_view.h"

namespace vireta::sim {

// A declaration is enough, as the header only holds a shared_ptr to it.
class Session;

class Controller final : public ComObject<ICoreWebView2Controller> {
 public:
  Controller(std::shared_ptr<Session> session, HWND parentWindow);
  ~Controller() override;

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) override;

 protected:
  bool Answers(REFIID iid) override;

 private:
  // Shared ownership keeps the session alive until the destructor has written its last record and
  // events.
  std::shared_ptr<Session> session_;
  HWND parentWindow_;
  // An empty rectangle until put_Bounds succeeds.
  RECT bounds_{};
  // Visible from the start, without a put_IsVisible.
  BOOL visible_ = TRUE;
  ComPtr<WebView> webView_;
};

}  // namespace vireta::sim
