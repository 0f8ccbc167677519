#pragma once
// The browser object: navigation, settings, the three events the program registers, web
// messages both ways and shared buffers posted to the page. Navigations complete later,
// through the session's queue; page actions of the scenario enter through the page side below.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/webview2/webview2_platform.h"
#include "sim/webview2/settings.h"
#include "sim/webview2/sim_com.h"

namespace vireta::sim {

class Session;

// Registrations in the order they were added, each with its token first. Events call them in that
// order, and the ComPtr keeps a handler alive while it is listed.
template <typename Handler>
struct HandlerList {
  std::vector<std::pair<std::int64_t, ComPtr<Handler>>> entries;
};

class WebView final : public ComObject<ICoreWebView2_17> {
 public:
  explicit WebView(std::shared_ptr<Session> session);
  ~WebView() override;

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) override;
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                    EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                                    EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) override;
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE PostSharedBufferToScript(ICoreWebView2SharedBuffer* sharedBuffer,
                                                     COREWEBVIEW2_SHARED_BUFFER_ACCESS access,
                                                     LPCWSTR additionalDataAsJson) override;

  // Page side. A navigation of the page itself (the scenario's reload) is a reload.
  void BeginNavigation() { BeginNavigation("reload", {}); }
  // Ends the navigation with that id, unless a later one replaced it.
  void CompleteNavigation(std::uint64_t navigationId, bool success, int status);
  // A message of the page; its source is the page's own address (in browser mode, the
  // address of the document that posted it).
  void DeliverWebMessage(const std::wstring& message, bool isJson) { DeliverWebMessage(message, isJson, source_); }
  void DeliverWebMessage(const std::wstring& message, bool isJson, const std::wstring& source);
  // The page goes to another address by itself (a link, a redirect): a new navigation that
  // the program did not ask for.
  void NavigatePage(const std::wstring& uri) { StartNavigation(uri, "uri", uri); }
  // Raises PermissionRequested and gives the state that the handlers left.
  int RaisePermission(int kind);
  // A navigation that ends without success: OPERATION_CANCELED, the page state untouched.
  void CancelNavigation();

 protected:
  bool Answers(REFIID iid) override;

 private:
  template <typename Handler>
  HRESULT Add(const char* method, HandlerList<Handler>& list, Handler* handler, EventRegistrationToken* token);
  template <typename Handler>
  HRESULT Remove(const char* method, HandlerList<Handler>& list, EventRegistrationToken token);
  // `kind` is "uri", "html" or "reload"; `text` the URI or the HTML, which the bridge loads.
  HRESULT StartNavigation(const std::wstring& source, const char* kind, const std::wstring& text);
  void BeginNavigation(const char* kind, const std::wstring& text);

  std::shared_ptr<Session> session_;
  // get_Settings hands out this same object, so a change the program makes there affects later
  // message checks here.
  ComPtr<Settings> settings_;
  // What get_Source returns and Reload loads again. It changes when a navigation starts, not when
  // it completes, and a failed navigation does not restore the old value.
  std::wstring source_ = L"about:blank";
  std::uint64_t navigationId_ = 0;  // the latest navigation; 0 before the first
  HandlerList<ICoreWebView2WebMessageReceivedEventHandler> webMessageHandlers_;
  HandlerList<ICoreWebView2PermissionRequestedEventHandler> permissionHandlers_;
  HandlerList<ICoreWebView2NavigationCompletedEventHandler> navigationHandlers_;
};

}  // namespace vireta::sim
