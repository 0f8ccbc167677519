/*
 * Answers for the environment interfaces and creates controllers and shared buffers that share its
 * session. A controller is made in two steps: the call checks its arguments and posts the rest,
 * and CompleteController later builds the object and invokes the handler with what the scenario
 * prescribes. Shared buffers and strings are returned directly. As in the controller,
 * Session::Enter may end a call early and Session::Finish closes its record.
 */
#include "sim/webview2/environment.h"

#include "sim/webview2/controller.h"
#include "sim/webview2/event_args.h"
#include "sim/webview2/session.h"
#include "sim/webview2/shared_buffer.h"

namespace vireta::sim {

Environment::Environment(std::shared_ptr<Session> session, std::wstring userDataFolder)
    : session_(std::move(session)), userDataFolder_(std::move(userDataFolder)) {}

Environment::~Environment() { session_->Write(Record("released", "ICoreWebView2Environment")); }

// The object answers for versions 1 to 12 of the interface. A refusal by the session wins over a
// match, so a scenario can make the environment look older than it is.
bool Environment::Answers(REFIID iid) {
  static const IID* const chain[] = {
      &IID_ICoreWebView2Environment,   &IID_ICoreWebView2Environment2,  &IID_ICoreWebView2Environment3,
      &IID_ICoreWebView2Environment4,  &IID_ICoreWebView2Environment5,  &IID_ICoreWebView2Environment6,
      &IID_ICoreWebView2Environment7,  &IID_ICoreWebView2Environment8,  &IID_ICoreWebView2Environment9,
      &IID_ICoreWebView2Environment10, &IID_ICoreWebView2Environment11, &IID_ICoreWebView2Environment12};
  bool known = false;
  for (const IID* member : chain) known = known || IsEqualIID(iid, *member);
  if (session_->Refuses("ICoreWebView2Environment", iid)) return false;
  return known;
}

HRESULT Environment::CreateCoreWebView2Controller(HWND parentWindow,
                                                  ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  Record record("call", "CreateCoreWebView2Controller");
  record.Flag("parentWindow", parentWindow != nullptr).Flag("handler", handler != nullptr);
  if (auto early = session_->Enter("CreateCoreWebView2Controller")) return session_->Finish(record, *early);
  if (handler == nullptr) return session_->Finish(record, E_POINTER);
  // A bad window fails the call itself, so nothing is posted and the handler is not invoked.
  if (!IsWindow(parentWindow)) return session_->Finish(record, E_INVALIDARG);
  session_->parentWindow = parentWindow;
  // The posted function may run after the caller has released both objects, so it holds a
  // reference to each until it is done.
  ComPtr<Environment> self(this);
  ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> held(handler);
  session_->Post([self, held, parentWindow] { self->CompleteController(held.Get(), parentWindow); });
  return session_->Finish(record, S_OK);
}

void Environment::CompleteController(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler,
                                     HWND parentWindow) {
  const Scenario& scenario = session_->scenario();
  const HRESULT result = scenario.controllerCallbackResult;
  ComPtr<Controller> controller;
  // Result and object are set separately. A success with controllerObject false reaches the
  // handler as S_OK with a null controller; a failure never comes with an object.
  if (SUCCEEDED(result) && scenario.controllerObject) controller = MakeObject<Controller>(session_, parentWindow);
  session_->Write(
      Record("event", "ControllerCompleted").Hresult("result", result).Flag("controller", controller != nullptr));
  // The local reference ends with this function, so the controller lives on only if the handler
  // took its own. If not, its destructor runs here and records the release.
  const HRESULT returned = handler->Invoke(result, controller.Get());
  session_->Write(Record("returned", "ControllerCompleted").Hresult("result", returned));
  // Set only after the handler has returned, so code that runs inside the handler does not yet see
  // the callback as done.
  session_->controllerCallbackDone = true;
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* versionInfo) {
  Record record("call", "get_BrowserVersionString");
  if (auto early = session_->Enter("get_BrowserVersionString")) return session_->Finish(record, *early);
  // The result of the copy is the result of the call, so a failure there reaches the caller and
  // the record.
  return session_->Finish(record, CopyToTaskMemory(kBrowserVersion, versionInfo));
}

HRESULT Environment::get_UserDataFolder(LPWSTR* value) {
  Record record("call", "get_UserDataFolder");
  if (auto early = session_->Enter("get_UserDataFolder")) return session_->Finish(record, *early);
  return session_->Finish(record, CopyToTaskMemory(userDataFolder_, value));
}

HRESULT Environment::CreateSharedBuffer(UINT64 size, ICoreWebView2SharedBuffer** value) {
  Record record("call", "CreateSharedBuffer");
  record.Unsigned("size", size);
  // Cleared before Enter, so the caller finds null after each kind of failure below.
  if (value != nullptr) *value = nullptr;
  if (auto early = session_->Enter("CreateSharedBuffer")) return session_->Finish(record, *early);
  if (value == nullptr) return session_->Finish(record, E_POINTER);
  ComPtr<SharedBuffer> buffer;
  const HRESULT hr = SharedBuffer::Create(session_, size, &buffer);
  if (FAILED(hr)) return session_->Finish(record, hr);
  // Only a buffer that was made has an id; the size was recorded earlier, so a failed call still
  // shows what was asked for.
  record.Unsigned("buffer", buffer->id());
  *value = buffer.Detach();
  return session_->Finish(record, S_OK);
}

}  // namespace vireta::sim
