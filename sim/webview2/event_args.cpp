/*
 * Answers the getters of the three event argument objects from values set when the object is
 * built; the permission state alone can change later, through put_State. Getters built on
 * VIRETA_ARGS_GETTER open a record, let the session's Enter end the call early, refuse a null out
 * pointer and then run their body. The body has to return through Finish itself, because the macro
 * adds no return after it. Strings leave through CopyToTaskMemory, so the receiver owns its own
 * copy.
 */
#include "sim/webview2/event_args.h"

#include <cstring>

#include "sim/webview2/json_text.h"
#include "sim/webview2/session.h"

namespace vireta::sim {

HRESULT CopyToTaskMemory(const std::wstring& text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  // The out pointer is already null here, so a failed allocation leaves the caller no stale
  // pointer to free.
  if (*out == nullptr) return E_OUTOFMEMORY;
  // Both sizes count the terminator: "abc" has 3 characters, so 4 * 2 = 8 bytes are allocated and
  // copied with the 2-byte wchar_t of Windows.
  std::memcpy(*out, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return S_OK;
}

// Records a getter of event arguments: thread and scenario failures first, then the value.
#define VIRETA_ARGS_GETTER(method, out, body)                                      \
  Record record("call", method);                                                   \
  if (auto early = session_->Enter(method)) return session_->Finish(record, *early); \
  if ((out) == nullptr) return session_->Finish(record, E_POINTER);                \
  body

WebMessageArgs::WebMessageArgs(std::shared_ptr<Session> session, std::wstring source, std::wstring message,
                               bool isJson)
    : session_(std::move(session)), source_(std::move(source)), message_(std::move(message)), isJson_(isJson) {}

HRESULT WebMessageArgs::get_Source(LPWSTR* value) {
  VIRETA_ARGS_GETTER("WebMessage.get_Source", value, return session_->Finish(record, CopyToTaskMemory(source_, value));)
}

// A page string is quoted and escaped on each call, so hi comes back as "hi" with its quotes. Text
// marked as JSON is returned as it was given.
HRESULT WebMessageArgs::get_WebMessageAsJson(LPWSTR* value) {
  VIRETA_ARGS_GETTER("get_WebMessageAsJson", value,
                     return session_->Finish(record,
                                             CopyToTaskMemory(isJson_ ? message_ : JsonQuoteWide(message_), value));)
}

// Works for page strings alone: a message such as {"a":1} is held with isJson_ set and gives
// E_INVALIDARG. The result is cleared first, so that failure leaves a null pointer.
HRESULT WebMessageArgs::TryGetWebMessageAsString(LPWSTR* value) {
  VIRETA_ARGS_GETTER("TryGetWebMessageAsString", value, {
    *value = nullptr;
    if (isJson_) return session_->Finish(record, E_INVALIDARG);
    return session_->Finish(record, CopyToTaskMemory(message_, value));
  })
}

PermissionArgs::PermissionArgs(std::shared_ptr<Session> session, std::wstring uri, int kind)
    : session_(std::move(session)), uri_(std::move(uri)), kind_(kind) {}

HRESULT PermissionArgs::get_Uri(LPWSTR* uri) {
  VIRETA_ARGS_GETTER("Permission.get_Uri", uri, return session_->Finish(record, CopyToTaskMemory(uri_, uri));)
}

HRESULT PermissionArgs::get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) {
  VIRETA_ARGS_GETTER("get_PermissionKind", kind, {
    *kind = static_cast<COREWEBVIEW2_PERMISSION_KIND>(kind_);
    return session_->Finish(record.Number("kind", kind_), S_OK);
  })
}

HRESULT PermissionArgs::get_IsUserInitiated(BOOL* isUserInitiated) {
  VIRETA_ARGS_GETTER("get_IsUserInitiated", isUserInitiated, {
    *isUserInitiated = FALSE;
    return session_->Finish(record, S_OK);
  })
}

HRESULT PermissionArgs::get_State(COREWEBVIEW2_PERMISSION_STATE* state) {
  VIRETA_ARGS_GETTER("get_State", state, {
    *state = static_cast<COREWEBVIEW2_PERMISSION_STATE>(state_);
    return session_->Finish(record, S_OK);
  })
}

// Records the requested state before Enter, so the record shows it even when the call is refused.
// A value outside DEFAULT to DENY leaves state_ as it was.
HRESULT PermissionArgs::put_State(COREWEBVIEW2_PERMISSION_STATE state) {
  Record record("call", "put_State");
  record.Number("state", state);
  if (auto early = session_->Enter("put_State")) return session_->Finish(record, *early);
  if (state < COREWEBVIEW2_PERMISSION_STATE_DEFAULT || state > COREWEBVIEW2_PERMISSION_STATE_DENY) {
    return session_->Finish(record, E_INVALIDARG);
  }
  state_ = state;
  return session_->Finish(record, S_OK);
}

// Hands out no deferral and does not ask Enter, so a scenario failure has no effect here. A null
// out pointer gives E_NOTIMPL as well.
HRESULT PermissionArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  Record record("call", "GetDeferral");
  if (deferral != nullptr) *deferral = nullptr;
  return session_->Finish(record, E_NOTIMPL);
}

NavigationArgs::NavigationArgs(std::shared_ptr<Session> session, bool success, int status,
                               std::uint64_t navigationId)
    : session_(std::move(session)), success_(success), status_(status), navigationId_(navigationId) {}

// success_ and status_ are stored apart and not checked against each other, so whoever builds the
// object must pass a matching pair.
HRESULT NavigationArgs::get_IsSuccess(BOOL* isSuccess) {
  VIRETA_ARGS_GETTER("get_IsSuccess", isSuccess, {
    *isSuccess = success_ ? TRUE : FALSE;
    return session_->Finish(record, S_OK);
  })
}

HRESULT NavigationArgs::get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) {
  VIRETA_ARGS_GETTER("get_WebErrorStatus", status, {
    *status = static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(status_);
    return session_->Finish(record, S_OK);
  })
}

HRESULT NavigationArgs::get_NavigationId(UINT64* navigationId) {
  VIRETA_ARGS_GETTER("get_NavigationId", navigationId, {
    *navigationId = navigationId_;
    return session_->Finish(record, S_OK);
  })
}

}  // namespace vireta::sim
