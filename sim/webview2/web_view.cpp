#include "sim/webview2/web_view.h"

#include <cwctype>

#include "sim/webview2/event_args.h"
#include "sim/webview2/json_text.h"
#include "sim/webview2/session.h"
#include "sim/webview2/shared_buffer.h"

namespace vireta::sim {
namespace {

constexpr HRESULT kClosed = static_cast<HRESULT>(0x80000013);  // RO_E_CLOSED

// An absolute URI: a scheme (a letter, then letters, digits, '+', '-' or '.'), ':' and more.
bool IsAbsoluteUri(const wchar_t* uri) {
  // An empty string stops here, so uri[1] is never read past the terminator. "localhost:8080"
  // passes, with "localhost" taken as the scheme; "example.com/a" fails because the scan stops at
  // '/', not ':'.
  if (!std::iswalpha(uri[0])) return false;
  size_t i = 1;
  while (std::iswalnum(uri[i]) || uri[i] == L'+' || uri[i] == L'-' || uri[i] == L'.') ++i;
  return uri[i] == L':' && uri[i + 1] != L'\0';
}

// The slot number of the additional data {"slot":N}, or -1.
int SlotOf(const wchar_t* additionalData) {
  // This is a text search, not a JSON parse, and it accepts only 0 and 1, as the result later
  // indexes pageSlots. {"slot": 1} gives 1; {"slot":12} gives -1, because another digit follows
  // the 1.
  if (additionalData == nullptr) return -1;
  const std::wstring text = additionalData;
  size_t at = text.find(L"\"slot\"");
  if (at == std::wstring::npos) return -1;
  at = text.find(L':', at);
  if (at == std::wstring::npos) return -1;
  ++at;
  while (at < text.size() && text[at] == L' ') ++at;
  if (at < text.size() && (text[at] == L'0' || text[at] == L'1') &&
      (at + 1 == text.size() || !std::iswdigit(text[at + 1]))) {
    return text[at] - L'0';
  }
  return -1;
}

// Two handlers might give ["0x00000000","0x80004005"]; with no handlers the result is [].
std::string Results(const std::vector<HRESULT>& results) {
  std::string json = "[";
  for (size_t i = 0; i < results.size(); ++i) {
    if (i > 0) json += ",";
    json += "\"" + HresultText(results[i]) + "\"";
  }
  return json + "]";
}

}  // namespace

WebView::WebView(std::shared_ptr<Session> session) : session_(std::move(session)) {
  settings_ = MakeObject<Settings>(session_);
  // The session gets a plain link back, which the destructor clears. The view itself owns a share
  // of the session, so the session outlives it.
  session_->webView = this;
}

WebView::~WebView() {
  session_->bridge().Send("{\"type\":\"closed\"}");
  if (session_->webView == this) {
    session_->webView = nullptr;
    session_->ClearPage();
  }
  session_->Write(Record("released", "ICoreWebView2"));
}

// One pointer can serve all these IIDs because each interface extends the one before it. The
// session is asked about unknown IIDs too, and its refusal overrides a match in the chain.
bool WebView::Answers(REFIID iid) {
  static const IID* const chain[] = {&IID_ICoreWebView2,    &IID_ICoreWebView2_2,  &IID_ICoreWebView2_3,
                                     &IID_ICoreWebView2_4,  &IID_ICoreWebView2_5,  &IID_ICoreWebView2_6,
                                     &IID_ICoreWebView2_7,  &IID_ICoreWebView2_8,  &IID_ICoreWebView2_9,
                                     &IID_ICoreWebView2_10, &IID_ICoreWebView2_11, &IID_ICoreWebView2_12,
                                     &IID_ICoreWebView2_13, &IID_ICoreWebView2_14, &IID_ICoreWebView2_15,
                                     &IID_ICoreWebView2_16, &IID_ICoreWebView2_17};
  bool known = false;
  for (const IID* member : chain) known = known || IsEqualIID(iid, *member);
  if (session_->Refuses("ICoreWebView2", iid)) return false;
  return known;
}

// The other COM calls here follow the same order: start a record with the inputs, let Enter end
// the call early with its own result, check the arguments, then return through Finish. The out
// pointer is cleared first, so an early return leaves the caller with null. Because Enter comes
// before the argument checks, its result wins over E_POINTER.
HRESULT WebView::get_Settings(ICoreWebView2Settings** settings) {
  Record record("call", "get_Settings");
  if (settings != nullptr) *settings = nullptr;
  if (auto early = session_->Enter("get_Settings")) return session_->Finish(record, *early);
  if (settings == nullptr) return session_->Finish(record, E_POINTER);
  return session_->Finish(record, settings_.CopyTo(settings));
}

HRESULT WebView::get_Source(LPWSTR* uri) {
  Record record("call", "get_Source");
  if (uri != nullptr) *uri = nullptr;
  if (auto early = session_->Enter("get_Source")) return session_->Finish(record, *early);
  record.Text("source", source_);
  return session_->Finish(record, CopyToTaskMemory(source_, uri));
}

HRESULT WebView::Navigate(LPCWSTR uri) {
  Record record("call", "Navigate");
  record.Text("uri", uri);
  if (auto early = session_->Enter("Navigate")) return session_->Finish(record, *early);
  if (uri == nullptr || !IsAbsoluteUri(uri)) return session_->Finish(record, E_INVALIDARG);
  return session_->Finish(record, StartNavigation(uri, "uri", uri));
}

HRESULT WebView::NavigateToString(LPCWSTR htmlContent) {
  Record record("call", "NavigateToString");
  record.Text("html", htmlContent);
  if (auto early = session_->Enter("NavigateToString")) return session_->Finish(record, *early);
  if (htmlContent == nullptr) return session_->Finish(record, E_INVALIDARG);
  return session_->Finish(record, StartNavigation(L"about:blank", "html", htmlContent));
}

HRESULT WebView::Reload() {
  Record record("call", "Reload");
  if (auto early = session_->Enter("Reload")) return session_->Finish(record, *early);
  return session_->Finish(record, StartNavigation(source_, "reload", {}));
}

HRESULT WebView::StartNavigation(const std::wstring& source, const char* kind, const std::wstring& text) {
  source_ = source;
  BeginNavigation(kind, text);
  return S_OK;
}

void WebView::BeginNavigation(const char* kind, const std::wstring& text) {
  session_->ClearPage();
  session_->navigationCompleted = false;
  navigationId_ = session_->nextNavigationId++;
  const std::uint64_t id = navigationId_;
  BrowserBridge& bridge = session_->bridge();
  if (bridge.connected()) {  // the real page completes it
    bridge.Send("{\"type\":\"navigate\",\"navigationId\":" + std::to_string(id) + ",\"kind\":\"" + kind + "\"}",
                Utf8(text));
    return;
  }
  const Scenario& scenario = session_->scenario();
  const bool success = !scenario.navigationFails;
  const int status = success ? 0 : scenario.navigationErrorStatus;
  ComPtr<WebView> self(this);
  session_->Post([self, id, success, status] { self->CompleteNavigation(id, success, status); });
}

void WebView::CompleteNavigation(std::uint64_t navigationId, bool success, int status) {
  if (navigationId != navigationId_) return;  // a later navigation replaced it
  ComPtr<NavigationArgs> args = MakeObject<NavigationArgs>(session_, success, status, navigationId);
  session_->Write(Record("event", "NavigationCompleted")
                      .Flag("success", success)
                      .Number("status", status)
                      .Unsigned("navigationId", navigationId));
  std::vector<HRESULT> results;
  const auto handlers = navigationHandlers_.entries;
  for (const auto& entry : handlers) results.push_back(entry.second->Invoke(this, args.Get()));
  session_->Write(Record("returned", "NavigationCompleted").Json("results", Results(results)));
  if (navigationId != navigationId_) return;
  session_->navigationCompleted = true;
  session_->pageLoaded = success;
}

// Reports the latest id again without changing it or the session's flags, so a navigation still in
// the queue completes as usual and handlers can see two completions for one id. The "late" flag
// marks this one in the transcript.
void WebView::CancelNavigation() {
  const std::uint64_t id = navigationId_;
  ComPtr<NavigationArgs> args =
      MakeObject<NavigationArgs>(session_, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, id);
  session_->Write(Record("event", "NavigationCompleted")
                      .Flag("success", false)
                      .Number("status", COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED)
                      .Unsigned("navigationId", id)
                      .Flag("late", true));
  std::vector<HRESULT> results;
  const auto handlers = navigationHandlers_.entries;
  for (const auto& entry : handlers) results.push_back(entry.second->Invoke(this, args.Get()));
  session_->Write(Record("returned", "NavigationCompleted").Json("results", Results(results)));
}

void WebView::DeliverWebMessage(const std::wstring& message, bool isJson, const std::wstring& source) {
  Record event("event", "WebMessageReceived");
  event.Text(isJson ? "json" : "text", message).Text("source", source);
  if (!settings_->webMessageEnabled()) {
    session_->Write(event.Flag("delivered", false));
    return;
  }
  session_->Write(event);
  ComPtr<WebMessageArgs> args = MakeObject<WebMessageArgs>(session_, source, message, isJson);
  std::vector<HRESULT> results;
  const auto handlers = webMessageHandlers_.entries;
  for (const auto& entry : handlers) results.push_back(entry.second->Invoke(this, args.Get()));
  session_->Write(Record("returned", "WebMessageReceived").Json("results", Results(results)));
}

int WebView::RaisePermission(int kind) {
  session_->Write(Record("event", "PermissionRequested").Number("kind", kind));
  ComPtr<PermissionArgs> args = MakeObject<PermissionArgs>(session_, source_, kind);
  std::vector<HRESULT> results;
  const auto handlers = permissionHandlers_.entries;
  for (const auto& entry : handlers) results.push_back(entry.second->Invoke(this, args.Get()));
  session_->Write(Record("returned", "PermissionRequested")
                      .Json("results", Results(results))
                      .Number("kind", kind)
                      .Number("state", args->state()));
  return args->state();
}

// Tokens come from one session counter shared by the three lists, so a token from one event
// matches nothing in another event's list. The ComPtr takes its own reference to the handler, held
// until removal or the view's end.
template <typename Handler>
HRESULT WebView::Add(const char* method, HandlerList<Handler>& list, Handler* handler,
                     EventRegistrationToken* token) {
  Record record("call", method);
  record.Flag("handler", handler != nullptr);
  if (auto early = session_->Enter(method)) return session_->Finish(record, *early);
  if (handler == nullptr || token == nullptr) return session_->Finish(record, E_POINTER);
  token->value = static_cast<std::int64_t>(session_->nextToken++);
  list.entries.emplace_back(token->value, ComPtr<Handler>(handler));
  return session_->Finish(record.Number("token", token->value), S_OK);
}

// An unknown or already removed token still returns S_OK. The loop must stop after erase, which
// invalidates the iterator.
template <typename Handler>
HRESULT WebView::Remove(const char* method, HandlerList<Handler>& list, EventRegistrationToken token) {
  Record record("call", method);
  record.Number("token", token.value);
  if (auto early = session_->Enter(method)) return session_->Finish(record, *early);
  for (auto it = list.entries.begin(); it != list.entries.end(); ++it) {
    if (it->first == token.value) {
      list.entries.erase(it);
      break;
    }
  }
  return session_->Finish(record, S_OK);
}

HRESULT WebView::add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                         EventRegistrationToken* token) {
  return Add("add_NavigationCompleted", navigationHandlers_, handler, token);
}
HRESULT WebView::remove_NavigationCompleted(EventRegistrationToken token) {
  return Remove("remove_NavigationCompleted", navigationHandlers_, token);
}
HRESULT WebView::add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                         EventRegistrationToken* token) {
  return Add("add_PermissionRequested", permissionHandlers_, handler, token);
}
HRESULT WebView::remove_PermissionRequested(EventRegistrationToken token) {
  return Remove("remove_PermissionRequested", permissionHandlers_, token);
}
HRESULT WebView::add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                        EventRegistrationToken* token) {
  return Add("add_WebMessageReceived", webMessageHandlers_, handler, token);
}
HRESULT WebView::remove_WebMessageReceived(EventRegistrationToken token) {
  return Remove("remove_WebMessageReceived", webMessageHandlers_, token);
}

HRESULT WebView::PostWebMessageAsJson(LPCWSTR webMessageAsJson) {
  Record record("call", "PostWebMessageAsJson");
  record.Text("json", webMessageAsJson).Text("document", source_);
  if (auto early = session_->Enter("PostWebMessageAsJson")) return session_->Finish(record, *early);
  if (webMessageAsJson == nullptr || !IsJson(webMessageAsJson)) return session_->Finish(record, E_INVALIDARG);
  if (!settings_->webMessageEnabled()) return session_->Finish(record, E_ACCESSDENIED);
  std::shared_ptr<Session> session = session_;
  std::wstring text = webMessageAsJson;
  session_->Post([session, text] { session->DeliverToPage(text); });
  return session_->Finish(record, S_OK);
}

HRESULT WebView::PostWebMessageAsString(LPCWSTR webMessageAsString) {
  Record record("call", "PostWebMessageAsString");
  record.Text("text", webMessageAsString).Text("document", source_);
  if (auto early = session_->Enter("PostWebMessageAsString")) return session_->Finish(record, *early);
  if (webMessageAsString == nullptr) return session_->Finish(record, E_INVALIDARG);
  if (!settings_->webMessageEnabled()) return session_->Finish(record, E_ACCESSDENIED);
  std::shared_ptr<Session> session = session_;
  std::wstring text = JsonQuoteWide(webMessageAsString);
  session_->Post([session, text] { session->DeliverToPage(text); });
  return session_->Finish(record, S_OK);
}

HRESULT WebView::PostSharedBufferToScript(ICoreWebView2SharedBuffer* sharedBuffer,
                                          COREWEBVIEW2_SHARED_BUFFER_ACCESS access, LPCWSTR additionalDataAsJson) {
  SharedBuffer* buffer = FindBuffer(*session_, sharedBuffer);
  Record record("call", "PostSharedBufferToScript");
  if (buffer != nullptr) {
    record.Unsigned("buffer", buffer->id()).Unsigned("size", buffer->size());
  } else {
    record.Flag("buffer", sharedBuffer != nullptr);
  }
  record.Number("access", access).Text("additionalData", additionalDataAsJson).Text("document", source_);
  if (auto early = session_->Enter("PostSharedBufferToScript")) return session_->Finish(record, *early);
  if (buffer == nullptr) return session_->Finish(record, E_INVALIDARG);
  if (access != COREWEBVIEW2_SHARED_BUFFER_ACCESS_READ_ONLY && access != COREWEBVIEW2_SHARED_BUFFER_ACCESS_READ_WRITE) {
    return session_->Finish(record, E_INVALIDARG);
  }
  if (additionalDataAsJson != nullptr && additionalDataAsJson[0] != L'\0' && !IsJson(additionalDataAsJson)) {
    return session_->Finish(record, E_INVALIDARG);
  }
  if (buffer->closed()) return session_->Finish(record, kClosed);

  // The page receives it later, if it is still the same document.
  ComPtr<WebView> self(this);
  ComPtr<SharedBuffer> posted(buffer);
  const int slot = SlotOf(additionalDataAsJson);
  const std::uint64_t navigationId = navigationId_;
  const std::string additionalData = Utf8(additionalDataAsJson != nullptr ? additionalDataAsJson : L"");
  session_->Post([self, posted, slot, navigationId, access, additionalData] {
    if (navigationId != self->navigationId_) return;
    if (slot >= 0) self->session_->pageSlots[slot] = posted;
    // The real page gets an ArrayBuffer of the same size; what it posts back with a frame
    // message lands in the page's view here.
    self->session_->bridge().Send("{\"type\":\"shared-buffer\",\"buffer\":" + std::to_string(posted->id()) +
                                      ",\"size\":" + std::to_string(posted->size()) +
                                      ",\"access\":" + std::to_string(access) + "}",
                                  additionalData);
    self->session_->Write(Record("page", "sharedbufferreceived")
                              .Unsigned("buffer", posted->id())
                              .Number("slot", slot)
                              .Number("access", access));
  });
  return session_->Finish(record, S_OK);
}

}  // namespace vireta::sim
