/*
 * Keeps the visibility, bounds and parent window that the program sets and hands out the one web
 * view made with the controller. Each interface call opens a Record, lets Session::Enter answer
 * early if it has a result ready, and otherwise does its work and ends through Session::Finish.
 * Arguments are mostly checked after Enter, so an early answer takes precedence over E_POINTER or
 * E_INVALIDARG. Destruction can still deliver events to the program.
 */
#include "sim/webview2/controller.h"

#include "sim/webview2/json_text.h"
#include "sim/webview2/session.h"

namespace vireta::sim {

Controller::Controller(std::shared_ptr<Session> session, HWND parentWindow)
    : session_(std::move(session)), parentWindow_(parentWindow) {
  // Made here and never replaced, so the other methods use webView_ without a null check.
  webView_ = MakeObject<WebView>(session_);
}

Controller::~Controller() {
  session_->Write(Record("released", "ICoreWebView2Controller"));
  // The page's last events, still queued when the program lets go of the control.
  const Scenario& scenario = session_->scenario();
  // Runs in the destructor's body, while webView_ and session_ are still held; the members are
  // released only after it. The message comes before the cancelled navigation when the scenario
  // asks for both.
  if (scenario.lateMessage) webView_->DeliverWebMessage(Wide(scenario.lateMessageText), false);
  if (scenario.lateNavigation) webView_->CancelNavigation();
}

bool Controller::Answers(REFIID iid) {
  // Asked first, so that a scenario can refuse even the interface this object does have.
  if (session_->Refuses("ICoreWebView2Controller", iid)) return false;
  return IsEqualIID(iid, IID_ICoreWebView2Controller);
}

HRESULT Controller::get_IsVisible(BOOL* isVisible) {
  Record record("call", "get_IsVisible");
  if (auto early = session_->Enter("get_IsVisible")) return session_->Finish(record, *early);
  if (isVisible == nullptr) return session_->Finish(record, E_POINTER);
  *isVisible = visible_;
  return session_->Finish(record, S_OK);
}

HRESULT Controller::put_IsVisible(BOOL isVisible) {
  Record record("call", "put_IsVisible");
  record.Number("value", isVisible);
  if (auto early = session_->Enter("put_IsVisible")) return session_->Finish(record, *early);
  // Any nonzero value is stored as TRUE: after 5 is put, get_IsVisible returns 1.
  visible_ = isVisible ? TRUE : FALSE;
  return session_->Finish(record, S_OK);
}

HRESULT Controller::get_Bounds(RECT* bounds) {
  Record record("call", "get_Bounds");
  if (auto early = session_->Enter("get_Bounds")) return session_->Finish(record, *early);
  if (bounds == nullptr) return session_->Finish(record, E_POINTER);
  *bounds = bounds_;
  return session_->Finish(record, S_OK);
}

HRESULT Controller::put_Bounds(RECT bounds) {
  Record record("call", "put_Bounds");
  record.Number("left", bounds.left)
      .Number("top", bounds.top)
      .Number("right", bounds.right)
      .Number("bottom", bounds.bottom);
  // The four edges are already in the record, so a call answered early still shows what was asked.
  // bounds_ then keeps its old value.
  if (auto early = session_->Enter("put_Bounds")) return session_->Finish(record, *early);
  bounds_ = bounds;
  return session_->Finish(record, S_OK);
}

HRESULT Controller::get_ParentWindow(HWND* parentWindow) {
  Record record("call", "get_ParentWindow");
  if (auto early = session_->Enter("get_ParentWindow")) return session_->Finish(record, *early);
  if (parentWindow == nullptr) return session_->Finish(record, E_POINTER);
  *parentWindow = parentWindow_;
  return session_->Finish(record, S_OK);
}

HRESULT Controller::put_ParentWindow(HWND parentWindow) {
  Record record("call", "put_ParentWindow");
  if (auto early = session_->Enter("put_ParentWindow")) return session_->Finish(record, *early);
  // Null or a destroyed window is refused, and both stored handles stay as they were.
  if (!IsWindow(parentWindow)) return session_->Finish(record, E_INVALIDARG);
  parentWindow_ = parentWindow;
  // The session keeps its own copy of the handle, so both must change together.
  session_->parentWindow = parentWindow;
  return session_->Finish(record, S_OK);
}

HRESULT Controller::NotifyParentWindowPositionChanged() {
  Record record("call", "NotifyParentWindowPositionChanged");
  if (auto early = session_->Enter("NotifyParentWindowPositionChanged")) return session_->Finish(record, *early);
  return session_->Finish(record, S_OK);
}

HRESULT Controller::Close() {
  Record record("call", "Close");
  record.Utf8Text("object", "ICoreWebView2Controller");
  // Asked under the name Controller.Close, while the record says Close and names the object in a
  // separate field. No state changes here; the late events wait for the destructor.
  if (auto early = session_->Enter("Controller.Close")) return session_->Finish(record, *early);
  return session_->Finish(record, S_OK);
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** coreWebView2) {
  Record record("call", "get_CoreWebView2");
  // Cleared before Enter, so an early answer also leaves the caller with null. On success the
  // caller gets the same object each time, with a reference of its own to release.
  if (coreWebView2 != nullptr) *coreWebView2 = nullptr;
  if (auto early = session_->Enter("get_CoreWebView2")) return session_->Finish(record, *early);
  if (coreWebView2 == nullptr) return session_->Finish(record, E_POINTER);
  *coreWebView2 = webView_.Get();
  (*coreWebView2)->AddRef();
  return session_->Finish(record, S_OK);
}

}  // namespace vireta::sim
