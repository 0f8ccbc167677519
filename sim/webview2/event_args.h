/*
 * Declares three COM objects that carry one event's data to a handler. Each takes its session and
 * its data in the constructor, and the getters hand the data back through that session's
 * recording. Shared ownership keeps the session alive for a handler that holds on to the arguments
 * after the event.
 */
#pragma once
// The event arguments that the stand-in hands to the program's handlers.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/webview2/webview2_platform.h"
#include "sim/webview2/sim_com.h"

namespace vireta::sim {

class Session;

// A copy of `text` that the caller frees with CoTaskMemFree.
HRESULT CopyToTaskMemory(const std::wstring& text, LPWSTR* out);

class WebMessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  // `message` is the page's string, or with `isJson` the JSON text of a non-string value.
  WebMessageArgs(std::shared_ptr<Session> session, std::wstring source, std::wstring message, bool isJson);
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override;

 protected:
  // Must name the same interface as the base class's template argument, or the object would claim
  // an interface it does not implement.
  bool Answers(REFIID iid) override { return IsEqualIID(iid, IID_ICoreWebView2WebMessageReceivedEventArgs); }

 private:
  std::shared_ptr<Session> session_;
  std::wstring source_;
  std::wstring message_;
  // Decides how message_ is read: as plain text that still needs quoting for JSON, or as finished
  // JSON text.
  bool isJson_;
};

class PermissionArgs final : public ComObject<ICoreWebView2PermissionRequestedEventArgs> {
 public:
  PermissionArgs(std::shared_ptr<Session> session, std::wstring uri, int kind);
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) override;
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) override;
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;

  // Reads the handler's answer without a record or a call to Enter, so the read leaves no trace
  // and cannot be made to fail.
  int state() const { return state_; }

 protected:
  bool Answers(REFIID iid) override { return IsEqualIID(iid, IID_ICoreWebView2PermissionRequestedEventArgs); }

 private:
  std::shared_ptr<Session> session_;
  std::wstring uri_;
  int kind_;
  // Changes only when put_State accepts a value, so DEFAULT can mean no answer or an explicit one.
  int state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};

class NavigationArgs final : public ComObject<ICoreWebView2NavigationCompletedEventArgs> {
 public:
  NavigationArgs(std::shared_ptr<Session> session, bool success, int status, std::uint64_t navigationId);
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* isSuccess) override;
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) override;

 protected:
  bool Answers(REFIID iid) override { return IsEqualIID(iid, IID_ICoreWebView2NavigationCompletedEventArgs); }

 private:
  std::shared_ptr<Session> session_;
  bool success_;
  int status_;
  std::uint64_t navigationId_;
};

}  // namespace vireta::sim
