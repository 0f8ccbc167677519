// WebView2Loader.dll's exports. Each environment request starts a new session (scenario read
// afresh); the latest one stays alive for the process, so that its page actions keep playing
// even when the program holds no object of it.
#include <cwchar>
#include <memory>
#include <string>

#include "platform/webview2/webview2_platform.h"
#include "sim/webview2/environment.h"
#include "sim/webview2/event_args.h"
#include "sim/webview2/session.h"

using vireta::sim::ComPtr;
using vireta::sim::Environment;
using vireta::sim::Record;
using vireta::sim::Session;

namespace {

// Returns a reference, so that a new environment request can replace the pointer in place.
std::shared_ptr<Session>& CurrentSession() {
  static auto* current = new std::shared_ptr<Session>();  // never destroyed: outlives DLL teardown
  return *current;
}

// CO_E_NOTINITIALIZED without COM on this thread, RPC_E_CHANGED_MODE in a multi-threaded
// apartment. Probed by joining a single-threaded apartment and leaving it again at once.
HRESULT CheckApartment() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (hr == RPC_E_CHANGED_MODE) return RPC_E_CHANGED_MODE;
  if (FAILED(hr)) return hr;
  CoUninitialize();
  // S_OK means the probe itself initialised COM, so the thread had none before; S_FALSE means it
  // was already in a single-threaded apartment. Both count as success for CoInitializeEx and need
  // the matching CoUninitialize above.
  return hr == S_OK ? CO_E_NOTINITIALIZED : S_OK;
}

// Checks the request and posts the answer. `session` and `shared` are the same object; the shared
// pointer is there for the task to own. The order of the checks decides which error wins: a
// scenario failure comes before a null handler, then the bridge's result, then the apartment. When
// a check fails nothing is posted, so the handler is not called.
HRESULT StartEnvironment(Session& session, const std::shared_ptr<Session>& shared, PCWSTR userDataFolder,
                         ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (auto early = session.Enter("CreateCoreWebView2EnvironmentWithOptions")) return *early;
  if (handler == nullptr) return E_POINTER;
  if (FAILED(session.bridgeResult())) return session.bridgeResult();
  const HRESULT apartment = CheckApartment();
  if (FAILED(apartment)) return apartment;

  // The task runs after this function has returned, so it holds its own reference to the handler
  // in case the program releases its own.
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> held(handler);
  // Copied because the caller's buffer need not outlive the call.
  const std::wstring folder = userDataFolder != nullptr ? userDataFolder : L"";
  session.Post([shared, held, folder] {
    const auto& scenario = shared->scenario();
    const HRESULT result = scenario.environmentCallbackResult;
    ComPtr<Environment> environment;
    // The scenario can withhold the object even when the result is a success, so the handler may
    // receive S_OK together with a null environment.
    if (SUCCEEDED(result) && scenario.environmentObject) {
      environment = vireta::sim::MakeObject<Environment>(shared, folder);
    }
    shared->Write(Record("event", "EnvironmentCompleted")
                      .Hresult("result", result)
                      .Flag("environment", environment != nullptr));
    // What the handler returns is recorded and changes nothing else; the done flag below is set
    // after a failing handler too.
    const HRESULT returned = held->Invoke(result, environment.Get());
    shared->Write(Record("returned", "EnvironmentCompleted").Hresult("result", returned));
    shared->environmentCallbackDone = true;
  });
  // Says that the request was accepted; the environment's own result arrives through the handler.
  return S_OK;
}

int CompareVersions(const wchar_t* a, const wchar_t* b) {
  while (*a != L'\0' || *b != L'\0') {
    wchar_t* endA = nullptr;
    wchar_t* endB = nullptr;
    const unsigned long partA = std::wcstoul(a, &endA, 10);
    const unsigned long partB = std::wcstoul(b, &endB, 10);
    if (partA != partB) return partA < partB ? -1 : 1;
    a = *endA == L'.' ? endA + 1 : endA;
    b = *endB == L'.' ? endB + 1 : endB;
    if (endA == a && endB == b && *a != L'\0' && *b != L'\0') break;  // no progress: not a version
  }
  return 0;
}

}  // namespace

extern "C" {

HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
  std::shared_ptr<Session> session = Session::Start();
  // Drops the reference to the session of an earlier request; that one lives on while objects or
  // tasks still share it.
  CurrentSession() = session;
  Record record("call", "CreateCoreWebView2EnvironmentWithOptions");
  record.Text("browserExecutableFolder", browserExecutableFolder)
      .Text("userDataFolder", userDataFolder)
      .Flag("options", environmentOptions != nullptr)
      .Flag("handler", environmentCreatedHandler != nullptr);
  return session->Finish(record,
                         StartEnvironment(*session, session, userDataFolder, environmentCreatedHandler));
}

// Goes through the full export, so the record carries the longer name and shows no folders and no
// options.
HRESULT STDAPICALLTYPE CreateCoreWebView2Environment(
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
  return CreateCoreWebView2EnvironmentWithOptions(nullptr, nullptr, nullptr, environmentCreatedHandler);
}

// Needs no session: the folder and options are ignored, nothing is recorded, and the caller frees
// the returned copy with CoTaskMemFree.
HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionStringWithOptions(PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                                              LPWSTR* versionInfo) {
  return vireta::sim::CopyToTaskMemory(vireta::sim::kBrowserVersion, versionInfo);
}

HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder,
                                                                   LPWSTR* versionInfo) {
  return GetAvailableCoreWebView2BrowserVersionStringWithOptions(browserExecutableFolder, nullptr, versionInfo);
}

// The result is -1, 0 or 1 as version1 is older than, equal to or newer than version2.
HRESULT STDAPICALLTYPE CompareBrowserVersions(PCWSTR version1, PCWSTR version2, int* result) {
  if (version1 == nullptr || version2 == nullptr || result == nullptr) return E_INVALIDARG;
  *result = CompareVersions(version1, version2);
  return S_OK;
}

}  // extern "C"
