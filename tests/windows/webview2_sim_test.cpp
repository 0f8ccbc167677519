// The WebView2 stand-in seen from a tiny host program: loaded with LoadLibrary and
// GetProcAddress like the receiver loads it, driven through a message loop, checked through
// what the host observes and through the transcript.
#include <gtest/gtest.h>
#include <windows.h>

#include <wrl/client.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/webview2/webview2.h"
#include "tests/windows/test_folder.h"

namespace {

using Microsoft::WRL::ComPtr;

// The expected transcript in MainRoadThroughTheMessageLoop spells this size out as text, so a
// change here has to be made in those fragments too.
constexpr UINT64 kSlotBytes = 8294400;

// A handler object around a function, counted like the runtime expects.
template <typename Interface, typename A, typename B>
class Handler final : public Interface {
 public:
  // The count goes 1 at creation, 2 when the ComPtr constructor adds its own reference, and back
  // to 1 after the Release, so the returned ComPtr is the sole owner.
  static ComPtr<Interface> Make(std::function<HRESULT(A, B)> function) {
    ComPtr<Interface> made(new Handler(std::move(function)));
    made->Release();  // the ComPtr keeps the creation reference
    return made;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    // The out pointer is already null here, so a caller that ignores E_NOINTERFACE finds no stale
    // pointer.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(Interface))) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    // The returned pointer carries its own reference, which the caller has to release.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  // The new count is kept in a local because the object, and references_ with it, is gone after
  // delete this.
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return left;
  }
  // The interface pointers passed in are borrowed for the length of the call. A function that
  // wants one for longer stores it in a ComPtr, as Host::OnEnvironment does.
  HRESULT STDMETHODCALLTYPE Invoke(A a, B b) override { return function_(a, b); }

 private:
  // Private, so that objects come from Make and live on the heap, which the delete in Release
  // depends on.
  explicit Handler(std::function<HRESULT(A, B)> function) : function_(std::move(function)) {}
  std::function<HRESULT(A, B)> function_;
  LONG references_ = 1;
};

using EnvironmentHandler =
    Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>;
using ControllerHandler =
    Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using MessageHandler =
    Handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>;
using PermissionHandler = Handler<ICoreWebView2PermissionRequestedEventHandler, ICoreWebView2*,
                                  ICoreWebView2PermissionRequestedEventArgs*>;
using NavigationHandler = Handler<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                                  ICoreWebView2NavigationCompletedEventArgs*>;

// A file that does not exist yet reads as an empty string, so loop conditions can poll the
// transcript before its first line is written.
std::string Read(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Replaces what the file held. Binary mode keeps each "\n" as one byte, and the stream closes on
// return, so a reader started afterwards finds the whole text.
void Write(const std::wstring& path, const std::string& text) {
  std::ofstream file(path.c_str(), std::ios::binary);
  file << text;
}

// What the host saw, step by step; the failure table compares these.
struct Observed {
  // E_PENDING marks a step that has not reported yet. The failure cases compare against it to
  // prove that a later step was not reached.
  HRESULT loader = E_PENDING;
  bool environmentCallbackInsideLoaderCall = false;
  // Starts true and is only ever cleared, so a single callback on another thread shows at the end
  // of the run.
  bool callbacksOnHostThread = true;
  HRESULT environmentCallback = E_PENDING;
  bool environment = false;
  HRESULT createController = E_PENDING;
  HRESULT controllerCallback = E_PENDING;
  bool controller = false;
  HRESULT getWebView = E_PENDING;
  HRESULT registration = E_PENDING;  // first failing add_*, or S_OK
  HRESULT navigate = E_PENDING;
  int navigations = 0;
  // Neither TRUE nor FALSE, so a comparison with either one fails until a NavigationCompleted
  // event has filled it in.
  BOOL navigationSuccess = -1;
  COREWEBVIEW2_WEB_ERROR_STATUS navigationStatus = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  std::vector<HRESULT> postBuffers;  // PostSharedBuffers result per "ready"
  bool frameMatchesPattern = false;
  // Holds messages that could be read as strings. A JSON object posted by the page leaves no entry
  // here.
  std::vector<std::wstring> messages;
  std::vector<std::wstring> sources;  // of the string messages
};

// The receiver's road in small: environment, controller, settings, three handlers, navigate;
// "ready" posts two slot buffers, "frame:" checks slot 0 against the scenario's pattern.
class Host {
 public:
  // Passes this as the creation parameter, which WindowProc stores in the window. The host
  // therefore has to stay at its address while the window exists.
  Host() {
    static const wchar_t kClass[] = L"ViretaWebView2SimTestHost";
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Host::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    // The result is not checked: with a second Host in the same process the class is already
    // registered, and that first registration, with the same WindowProc, serves the new window as
    // well.
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, kClass, L"host", WS_OVERLAPPEDWINDOW, 10, 10, 760, 520, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
    // Not shown: under Xvfb without a window manager, Wine waits 2 s to destroy a shown window.
    thread_ = GetCurrentThreadId();
  }
  // The window may already be gone, because the scenario's "close" destroys it. Destroying it here
  // posts WM_QUIT through WindowProc, and the loop below takes that message off the thread's
  // queue. If it stayed there, the Loop of the next Host on this thread would return at once.
  ~Host() {
    if (IsWindow(window_)) DestroyWindow(window_);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // Declared before the COM pointers and so destroyed after them: a handler that runs while the
  // controller is being released can still write its result here.
  Observed observed;
  // Expected transcript fragments quote this address, so the two have to change together.
  std::wstring url = L"https://receiver.example/receiver?installationId=x";
  // Kept after the callback because PostSharedBuffers and the tests query it for
  // ICoreWebView2Environment12.
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2> webview;

  // The ASSERT macros return from Start alone, so a caller learns of a missing library or export
  // through the recorded test failure and through observed.loader staying E_PENDING.
  void Start(const std::wstring& userDataFolder) {
    library_ = LoadLibraryW(vireta::kWebView2LoaderName);
    ASSERT_NE(library_, nullptr);
    // The step through void* avoids the compiler's warning about casting between unrelated
    // function pointer types.
    const auto create = reinterpret_cast<vireta::CreateCoreWebView2EnvironmentWithOptionsFunction>(
        reinterpret_cast<void*>(GetProcAddress(library_, vireta::kCreateEnvironmentWithOptionsExport)));
    ASSERT_NE(create, nullptr);
    // Raised for exactly the length of the loader call. OnEnvironment copies it, which shows
    // whether the callback ran inside the call or later from the message loop.
    inLoaderCall_ = true;
    // The lambda captures this, so the host has to outlive the request. The local reference ends
    // with Start, and a later callback relies on the reference the callee has taken.
    auto handler = EnvironmentHandler::Make([this](HRESULT result, ICoreWebView2Environment* environment) {
      return OnEnvironment(result, environment);
    });
    // Stored and not asserted, because one failure case expects this call to return an error.
    observed.loader = create(nullptr, userDataFolder.c_str(), nullptr, handler.Get());
    inLoaderCall_ = false;
  }

  // Serves messages until the window is closed, `done` holds, or the time is up.
  bool Loop(std::function<bool()> done, DWORD milliseconds = 10000) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    while (GetTickCount64() < deadline) {
      MSG message;
      // The queue is emptied before done is asked, so done may see the effect of several messages
      // at once.
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Closing the window counts as success even if done does not hold. With a null done this
        // is the only way to get true, and false then means the time ran out.
        if (message.message == WM_QUIT) return true;
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      if (done && done()) return true;
      // Sleeps until a message arrives, but 20 ms at most, since some conditions watch a file or
      // the clock and no message announces their change.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return false;
  }

  HWND window() const { return window_; }
  // The host lets go of webview first, yet LateEventsArriveDuringTheControllersRelease expects its
  // "released" entry after the controller's. Releasing the controller is what sets off the late
  // events, so it comes last.
  void ReleaseBrowser() {
    webview.Reset();
    controller_.Reset();
  }

 private:
  void CheckThread() {
    if (GetCurrentThreadId() != thread_) observed.callbacksOnHostThread = false;
  }

  // Records what came in before judging it, so that a failed result and S_OK without an object can
  // be told apart afterwards. Both end the road here, with createController still E_PENDING.
  HRESULT OnEnvironment(HRESULT result, ICoreWebView2Environment* environment) {
    CheckThread();
    observed.environmentCallbackInsideLoaderCall = inLoaderCall_;
    observed.environmentCallback = result;
    observed.environment = environment != nullptr;
    if (FAILED(result) || environment == nullptr) return result;
    // The parameter hides the member, hence this->. The assignment takes a reference that lasts
    // beyond the callback.
    this->environment = environment;
    auto handler = ControllerHandler::Make(
        [this](HRESULT r, ICoreWebView2Controller* controller) { return OnController(r, controller); });
    observed.createController = this->environment->CreateCoreWebView2Controller(window_, handler.Get());
    return observed.createController;
  }

  // Goes from the controller to the first navigation and stops at the first failing step, except
  // for the settings. The three handlers are registered before Navigate, so none of its events can
  // be missed.
  HRESULT OnController(HRESULT result, ICoreWebView2Controller* controller) {
    CheckThread();
    observed.controllerCallback = result;
    observed.controller = controller != nullptr;
    if (FAILED(result) || controller == nullptr) return result;
    controller_ = controller;
    observed.getWebView = controller_->get_CoreWebView2(&webview);
    if (FAILED(observed.getWebView)) return observed.getWebView;
    // Sizes that arrived before this point were dropped by UpdateBounds for want of a controller,
    // so the current client area is set once by hand.
    UpdateBounds();
    ComPtr<ICoreWebView2Settings> settings;
    // Failures here are not recorded and do not stop the road. The transcript shows whether the
    // three calls were made.
    if (SUCCEEDED(webview->get_Settings(&settings))) {
      settings->put_AreDefaultContextMenusEnabled(FALSE);
      settings->put_AreDevToolsEnabled(FALSE);
      settings->put_IsStatusBarEnabled(FALSE);
    }
    // The three registrations overwrite the same token, which is enough because no handler is
    // removed by token.
    EventRegistrationToken token{};
    // The temporary ComPtr lives until the end of this statement. From then on the handler exists
    // through the reference that the registration took.
    observed.registration = webview->add_WebMessageReceived(
        MessageHandler::Make([this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
          return OnMessage(args);
        }).Get(),
        &token);
    if (FAILED(observed.registration)) return observed.registration;
    observed.registration = webview->add_PermissionRequested(
        PermissionHandler::Make([this](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
          CheckThread();
          COREWEBVIEW2_PERMISSION_KIND kind{};
          if (FAILED(args->get_PermissionKind(&kind))) return S_OK;
          // Other kinds keep their default state. In MainRoadThroughTheMessageLoop autoplay (kind
          // 9) ends with state 1 and camera (kind 2) with state 0.
          return kind == COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY ? args->put_State(COREWEBVIEW2_PERMISSION_STATE_ALLOW)
                                                               : S_OK;
        }).Get(),
        &token);
    if (FAILED(observed.registration)) return observed.registration;
    observed.registration = webview->add_NavigationCompleted(
        NavigationHandler::Make([this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
          CheckThread();
          ++observed.navigations;
          args->get_IsSuccess(&observed.navigationSuccess);
          args->get_WebErrorStatus(&observed.navigationStatus);
          return S_OK;
        }).Get(),
        &token);
    if (FAILED(observed.registration)) return observed.registration;
    // Reached only when the three registrations succeeded, so navigate still being E_PENDING
    // proves that the road stopped earlier.
    observed.navigate = webview->Navigate(url.c_str());
    return observed.navigate;
  }

  // Turns one page message into entries in observed, and its return value shows up in the
  // transcript as the handler's result. A JSON object fails the string read and returns that
  // error, 0x80070057 in the main test, before anything is recorded.
  HRESULT OnMessage(ICoreWebView2WebMessageReceivedEventArgs* args) {
    CheckThread();
    LPWSTR text = nullptr;
    const HRESULT hr = args->TryGetWebMessageAsString(&text);
    if (FAILED(hr)) return hr;
    // Copied before the runtime's string is freed. The caller owns that string, and CoTaskMemFree
    // accepts null.
    const std::wstring message = text != nullptr ? text : L"";
    CoTaskMemFree(text);
    observed.messages.push_back(message);
    LPWSTR source = nullptr;
    if (SUCCEEDED(args->get_Source(&source)) && source != nullptr) observed.sources.push_back(source);
    CoTaskMemFree(source);
    // An exact comparison: "ready " with a trailing space is recorded as a message but posts no
    // buffers.
    if (message == L"ready") {
      observed.postBuffers.push_back(PostSharedBuffers());
      return observed.postBuffers.back();
    }
    // rfind with position 0 looks at the start of the string only, so this is a prefix test. The
    // null check covers a frame message that comes before slot 0 has memory.
    if (message.rfind(L"frame:0:", 0) == 0 && slotMemory_[0] != nullptr) {
      bool same = true;
      // Mirrors the scenario line "pattern 0 0 64 7", which is slot 0, offset 0, length 64, seed
      // 7. Byte 0 has to be 7 and byte 63 has to be 70; in this range the modulo does not wrap
      // yet.
      for (int i = 0; i < 64; ++i) same = same && slotMemory_[0][i] == static_cast<BYTE>((i + 7) % 251);
      observed.frameMatchesPattern = same;
    }
    return S_OK;
  }

  // Creates and posts a new buffer for both slots at each "ready". The newer interfaces are
  // queried here and not at startup, so a refused one shows as E_NOINTERFACE in postBuffers. On a
  // failure at slot 1, slot 0 has already been posted.
  HRESULT PostSharedBuffers() {
    ComPtr<ICoreWebView2Environment12> environment12;
    HRESULT hr = environment.As(&environment12);
    if (FAILED(hr)) return hr;
    ComPtr<ICoreWebView2_17> webview17;
    hr = webview.As(&webview17);
    if (FAILED(hr)) return hr;
    for (int slot = 0; slot < 2; ++slot) {
      // Drops the slot's previous buffer before the new one is made. At the second "ready" of the
      // main test buffer 1 gives way to 3 and buffer 2 to 4, the order the transcript expects.
      slotBuffers_[slot].Reset();
      // The old address belonged to the buffer just released. Left null, it keeps OnMessage from
      // reading it if the creation below fails.
      slotMemory_[slot] = nullptr;
      hr = environment12->CreateSharedBuffer(kSlotBytes, &slotBuffers_[slot]);
      if (FAILED(hr)) return hr;
      hr = slotBuffers_[slot]->get_Buffer(&slotMemory_[slot]);
      if (FAILED(hr)) return hr;
      // The page learns the slot from this JSON; for slot 1 it is {"slot":1}.
      const std::wstring data = L"{\"slot\":" + std::to_wstring(slot) + L"}";
      hr = webview17->PostSharedBufferToScript(slotBuffers_[slot].Get(), COREWEBVIEW2_SHARED_BUFFER_ACCESS_READ_WRITE,
                                               data.c_str());
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  void UpdateBounds() {
    // WM_SIZE can arrive before the controller exists, even from inside CreateWindowExW while
    // window_ is still null. Returning here keeps that window_ from being used.
    if (!controller_) return;
    RECT bounds{};
    GetClientRect(window_, &bounds);
    controller_->put_Bounds(bounds);
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Picks up the Host pointer that the constructor gave to CreateWindowExW. Messages sent before
    // this one find null user data, hence the null check below.
    if (message == WM_NCCREATE) {
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (host != nullptr && message == WM_SIZE) host->UpdateBounds();
    // Ends Loop by way of WM_QUIT, whether the scenario or the destructor closed the window.
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  DWORD thread_ = 0;
  // The COM objects run code from this module, so it has to stay loaded while the host holds
  // pointers to them.
  HMODULE library_ = nullptr;
  bool inLoaderCall_ = false;
  // Declared after webview and environment and therefore released before them when the host is
  // destroyed.
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2SharedBuffer> slotBuffers_[2];
  // Raw addresses inside the buffers of slotBuffers_, valid only while the matching entry there is
  // held and open.
  BYTE* slotMemory_[2] = {};
};

// Gives each test a single-threaded COM apartment and a folder of its own. A Host is a local of
// the test body, so its COM pointers are gone before TearDown leaves the apartment.
class WebView2SimTest : public testing::Test {
 protected:
  // S_FALSE, meaning COM was already initialized on this thread, is also a success and needs its
  // CoUninitialize just the same, so the check is for not negative.
  void SetUp() override { ASSERT_GE(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), 0); }
  void TearDown() override { CoUninitialize(); }

  // Starts the host with this scenario; the transcript goes to the test's folder.
  void Play(Host& host, const std::string& scenario) {
    Write(folder_ / L"scenario.txt", scenario);
    ScopedEnvironment scenarioVariable(L"VIRETA_WEBVIEW2_SCENARIO", (folder_ / L"scenario.txt").c_str());
    ScopedEnvironment transcriptVariable(L"VIRETA_WEBVIEW2_TRANSCRIPT", (folder_ / L"transcript.jsonl").c_str());
    host.Start(folder_ / L"WebView2");
  }

  // Reads the file anew at each call, so a loop condition sees lines added since the last look.
  std::string Transcript() { return Read(folder_ / L"transcript.jsonl"); }

  // Each fragment appears in the transcript, in this order.
  void ExpectInOrder(const std::vector<std::string>& fragments) {
    const std::string transcript = Transcript();
    size_t at = 0;
    for (const std::string& fragment : fragments) {
      const size_t found = transcript.find(fragment, at);
      ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << fragment << "\n" << transcript;
      // The search goes on behind the match, so a fragment listed twice has to occur twice. A
      // record with a varying part can be given as two fragments, one for the text before that
      // part and one for the text after it.
      at = found + fragment.size();
    }
  }

  TestFolder folder_;
};

// Plays one scenario from the first load to the closing of the window, then checks it from both
// sides: what the host recorded and what the transcript says.
TEST_F(WebView2SimTest, MainRoadThroughTheMessageLoop) {
  Host host;
  Play(host,
       "# the page\n"
       "post-string ready\n"
       "wait-buffers\n"
       "pattern 0 0 64 7\n"
       "post-string frame:0:test\n"
       "permission autoplay\n"
       "permission camera\n"
       "post-json {\"type\":\"object\"}\n"
       "post-string ready \n"
       "reload\n"
       "post-string ready\n"
       "wait-buffers\n"
       "resize 640 480\n"
       "record-window\n"
       "# the page goes elsewhere by itself and posts from there\n"
       "navigate-page https://elsewhere.example/page\n"
       "post-string hello\n"
       "close\n");
  ASSERT_EQ(host.observed.loader, S_OK);
  // Without a condition the loop returns true only on WM_QUIT, so this asserts that the scenario
  // reached its "close" within the time limit.
  ASSERT_TRUE(host.Loop(nullptr)) << Transcript();

  const Observed& o = host.observed;
  EXPECT_FALSE(o.environmentCallbackInsideLoaderCall);
  EXPECT_TRUE(o.callbacksOnHostThread);
  // The three are the host's own Navigate, the page's "reload" and its "navigate-page".
  EXPECT_EQ(o.navigations, 3);
  EXPECT_EQ(o.navigationSuccess, TRUE);
  // One entry for each exact "ready"; the one with the trailing space adds none.
  EXPECT_EQ(o.postBuffers, (std::vector<HRESULT>{S_OK, S_OK}));
  EXPECT_TRUE(o.frameMatchesPattern);
  EXPECT_EQ(o.messages, (std::vector<std::wstring>{L"ready", L"frame:0:test", L"ready ", L"ready", L"hello"}));
  // The first four string messages were posted from the host's page, and "hello" after the page
  // had moved elsewhere.
  std::vector<std::wstring> sources(4, host.url);
  sources.push_back(L"https://elsewhere.example/page");
  EXPECT_EQ(o.sources, sources);

  // Fragments stop at "t": because the value after it differs between runs. The right edge in
  // put_Bounds is left open too, since it depends on the width of the window frame.
  ExpectInOrder({
      R"({"call":"CreateCoreWebView2EnvironmentWithOptions","browserExecutableFolder":null,"userDataFolder":")",
      R"(WebView2","options":false,"handler":true,"result":"0x00000000","t":)",
      R"({"event":"EnvironmentCompleted","result":"0x00000000","environment":true,"t":)",
      R"({"call":"CreateCoreWebView2Controller","parentWindow":true,"handler":true,"result":"0x00000000","t":)",
      R"({"event":"ControllerCompleted","result":"0x00000000","controller":true,"t":)",
      R"({"call":"get_CoreWebView2","result":"0x00000000","t":)",
      R"({"call":"put_Bounds","left":0,"top":0,"right":)",
      R"({"call":"put_AreDefaultContextMenusEnabled","value":0,"result":"0x00000000","t":)",
      R"({"call":"put_AreDevToolsEnabled","value":0,"result":"0x00000000","t":)",
      R"({"call":"put_IsStatusBarEnabled","value":0,"result":"0x00000000","t":)",
      R"({"call":"add_WebMessageReceived","handler":true,"token":)",
      R"({"call":"add_PermissionRequested","handler":true,"token":)",
      R"({"call":"add_NavigationCompleted","handler":true,"token":)",
      R"({"call":"Navigate","uri":"https://receiver.example/receiver?installationId=x","result":"0x00000000","t":)",
      R"({"returned":"ControllerCompleted","result":"0x00000000","t":)",
      R"({"event":"NavigationCompleted","success":true,"status":0,"navigationId":1,"t":)",
      R"({"event":"WebMessageReceived","text":"ready","source":"https://receiver.example/receiver?installationId=x","t":)",
      R"({"call":"QueryInterface","object":"ICoreWebView2Environment","interface":"ICoreWebView2Environment12","refused":false,"t":)",
      R"({"call":"CreateSharedBuffer","size":8294400,"buffer":1,"result":"0x00000000","t":)",
      R"({"call":"PostSharedBufferToScript","buffer":1,"size":8294400,"access":1,"additionalData":"{\"slot\":0}","document":"https://receiver.example/receiver?installationId=x","result":"0x00000000","t":)",
      R"({"call":"PostSharedBufferToScript","buffer":2,"size":8294400,"access":1,"additionalData":"{\"slot\":1}","document":"https://receiver.example/receiver?installationId=x","result":"0x00000000","t":)",
      R"({"returned":"WebMessageReceived","results":["0x00000000"],"t":)",
      R"({"page":"sharedbufferreceived","buffer":1,"slot":0,"access":1,"t":)",
      R"({"page":"sharedbufferreceived","buffer":2,"slot":1,"access":1,"t":)",
      R"({"page":"wait-buffers","buffer0":1,"buffer1":2,"t":)",
      R"({"page":"pattern","slot":"0","offset":0,"length":64,"seed":7,"t":)",
      R"({"event":"WebMessageReceived","text":"frame:0:test","source":"https://receiver.example/receiver?installationId=x","t":)",
      R"({"returned":"PermissionRequested","results":["0x00000000"],"kind":9,"state":1,"t":)",
      R"({"returned":"PermissionRequested","results":["0x00000000"],"kind":2,"state":0,"t":)",
      R"({"event":"WebMessageReceived","json":"{\"type\":\"object\"}","source":"https://receiver.example/receiver?installationId=x","t":)",
      R"({"returned":"WebMessageReceived","results":["0x80070057"],"t":)",
      R"({"event":"WebMessageReceived","text":"ready ","source":"https://receiver.example/receiver?installationId=x","t":)",
      R"({"page":"reload","t":)",
      R"({"event":"NavigationCompleted","success":true,"status":0,"navigationId":2,"t":)",
      R"({"released":"ICoreWebView2SharedBuffer","buffer":1,"t":)",
      R"({"released":"ICoreWebView2SharedBuffer","buffer":2,"t":)",
      R"({"page":"wait-buffers","buffer0":3,"buffer1":4,"t":)",
      R"({"window":"resize","width":640,"height":480,"t":)",
      R"({"call":"put_Bounds","left":0,"top":0,"right":)",
      R"({"window":"record-window",)",
      R"("width":640,"height":480,)",
      R"({"page":"navigate","uri":"https://elsewhere.example/page","t":)",
      R"({"event":"NavigationCompleted","success":true,"status":0,"navigationId":3,"t":)",
      R"({"event":"WebMessageReceived","text":"hello","source":"https://elsewhere.example/page","t":)",
      R"({"window":"close","t":)",
  });
  // Also catches the keys "scenario-error" and "page-error", so a mistyped scenario line cannot
  // pass unnoticed.
  EXPECT_EQ(Transcript().find("error"), std::string::npos) << Transcript();
}

// Each setting of the scenario as the host meets it.
TEST_F(WebView2SimTest, FailureSettings) {
  const HRESULT kFail = E_FAIL;
  struct Case {
    const char* scenario;
    std::function<void(const Observed&)> expect;
    size_t readies = 0;  // "ready" messages the host answers before the case is over
  };
  // The trailing 2 in "fail CreateSharedBuffer 0x8007000E 2" picks the second call. The first
  // "ready" makes calls 1 and 2 and fails at slot 1; the second makes calls 3 and 4 and succeeds,
  // which gives E_OUTOFMEMORY, then S_OK.
  const Case cases[] = {
      {"fail CreateCoreWebView2EnvironmentWithOptions 0x80070002\n",
       [](const Observed& o) {
         // 0x80070002 is the Win32 error 2, ERROR_FILE_NOT_FOUND, in HRESULT form.
         EXPECT_EQ(o.loader, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
         EXPECT_EQ(o.environmentCallback, E_PENDING);
       }},
      {"environment-callback 0x80004005\n",
       [&](const Observed& o) {
         EXPECT_EQ(o.loader, S_OK);
         EXPECT_EQ(o.environmentCallback, kFail);
         EXPECT_FALSE(o.environment);
       }},
      {"environment-callback 0 no-object\n",
       [](const Observed& o) {
         // Success without an object is a case of its own: the result alone does not tell the host
         // that it has nothing to work with.
         EXPECT_EQ(o.environmentCallback, S_OK);
         EXPECT_FALSE(o.environment);
       }},
      {"fail CreateCoreWebView2Controller 0x80070057\n",
       [](const Observed& o) {
         EXPECT_TRUE(o.environment);
         EXPECT_EQ(o.createController, E_INVALIDARG);
         EXPECT_EQ(o.controllerCallback, E_PENDING);
       }},
      {"controller-callback 0x80004005\n",
       [&](const Observed& o) {
         EXPECT_EQ(o.createController, S_OK);
         EXPECT_EQ(o.controllerCallback, kFail);
         EXPECT_FALSE(o.controller);
       }},
      {"controller-callback 0 no-object\n",
       [](const Observed& o) {
         EXPECT_EQ(o.controllerCallback, S_OK);
         EXPECT_FALSE(o.controller);
       }},
      {"fail get_CoreWebView2 0x80004005\n",
       [&](const Observed& o) {
         EXPECT_TRUE(o.controller);
         EXPECT_EQ(o.getWebView, kFail);
       }},
      {"fail add_PermissionRequested 0x80004005\n",
       [&](const Observed& o) {
         // The second of the three registrations fails, so its error replaces the first one's S_OK
         // and Navigate is not called.
         EXPECT_EQ(o.registration, kFail);
         EXPECT_EQ(o.navigate, E_PENDING);
       }},
      {"fail Navigate 0x80070057\n",
       [](const Observed& o) {
         EXPECT_EQ(o.navigate, E_INVALIDARG);
         EXPECT_EQ(o.navigations, 0);
       }},
      {"navigation-fails host-name-not-resolved\n",
       [](const Observed& o) {
         // The call itself succeeds; the failure arrives later, with the NavigationCompleted
         // event.
         EXPECT_EQ(o.navigate, S_OK);
         EXPECT_EQ(o.navigations, 1);
         EXPECT_EQ(o.navigationSuccess, FALSE);
         EXPECT_EQ(o.navigationStatus, COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED);
       }},
      {"no-interface ICoreWebView2Environment12\npost-string ready\n",
       [](const Observed& o) { EXPECT_EQ(o.postBuffers, std::vector<HRESULT>{E_NOINTERFACE}); }, 1},
      {"no-interface ICoreWebView2_17\npost-string ready\n",
       [](const Observed& o) { EXPECT_EQ(o.postBuffers, std::vector<HRESULT>{E_NOINTERFACE}); }, 1},
      {"fail CreateSharedBuffer 0x8007000E 2\npost-string ready\npost-string ready\n",
       [](const Observed& o) { EXPECT_EQ(o.postBuffers, (std::vector<HRESULT>{E_OUTOFMEMORY, S_OK})); }, 2},
      {"fail PostSharedBufferToScript 0x80004005\npost-string ready\n",
       [&](const Observed& o) { EXPECT_EQ(o.postBuffers, std::vector<HRESULT>{kFail}); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    // A new host for each case starts with a blank Observed, and the previous host's destructor
    // has cleared its WM_QUIT from the queue.
    Host host;
    Play(host, c.scenario);
    // Until the host's road has ended one way or the other, and its "ready"s are answered.
    EXPECT_TRUE(host.Loop([&] {
      const Observed& o = host.observed;
      const bool ended = o.loader != S_OK || FAILED(o.environmentCallback) ||
                         (o.environmentCallback == S_OK && !o.environment) || FAILED(o.createController) ||
                         FAILED(o.controllerCallback) || (o.controllerCallback == S_OK && !o.controller) ||
                         FAILED(o.getWebView) || FAILED(o.registration) || FAILED(o.navigate) || o.navigations > 0;
      return ended && o.postBuffers.size() >= c.readies;
    }));
    c.expect(host.observed);
  }
}

// Calls the web view directly once the first page has loaded. The empty scenario keeps the page
// from posting anything meanwhile.
TEST_F(WebView2SimTest, ProgramArgumentsAreChecked) {
  Host host;
  Play(host, "");
  ASSERT_TRUE(host.Loop([&] { return host.observed.navigations > 0; }));
  ComPtr<ICoreWebView2_17> webview17;
  ASSERT_EQ(host.webview.As(&webview17), S_OK);

  EXPECT_EQ(host.webview->Navigate(L"notaurl"), E_INVALIDARG);
  // The closing brace is missing. The next call passes well-formed JSON with a nested array, an
  // exponent, true and null, so the pair shows that the text is really parsed.
  EXPECT_EQ(host.webview->PostWebMessageAsJson(L"{\"type\":\"x\""), E_INVALIDARG);
  EXPECT_EQ(host.webview->PostWebMessageAsJson(L"{\"type\":\"x\",\"n\":[1,2.5e3,true,null]}"), S_OK);

  ComPtr<ICoreWebView2Settings> settings;
  ASSERT_EQ(host.webview->get_Settings(&settings), S_OK);
  // With web messages switched off even valid JSON is refused, with E_ACCESSDENIED. The setting is
  // turned on again for the steps that follow.
  settings->put_IsWebMessageEnabled(FALSE);
  EXPECT_EQ(host.webview->PostWebMessageAsJson(L"{}"), E_ACCESSDENIED);
  settings->put_IsWebMessageEnabled(TRUE);

  HRESULT otherThread = S_OK;
  // Joined at once, so the result is written before it is compared and the captured locals are
  // still alive.
  std::thread([&] { otherThread = host.webview->Navigate(L"https://elsewhere.example/"); }).join();
  EXPECT_EQ(otherThread, RPC_E_WRONG_THREAD);

  LPWSTR source = nullptr;
  ASSERT_EQ(host.webview->get_Source(&source), S_OK);
  // Still the first address: the two refused Navigate calls above must not have changed it.
  EXPECT_EQ(std::wstring(source), host.url);
  CoTaskMemFree(source);
  EXPECT_EQ(host.webview->NavigateToString(L"<html></html>"), S_OK);
  ASSERT_EQ(host.webview->get_Source(&source), S_OK);
  // The source changes within NavigateToString itself, as no message loop runs in between.
  EXPECT_EQ(std::wstring(source), L"about:blank");
  CoTaskMemFree(source);
  ExpectInOrder({R"({"call":"NavigateToString","html":"<html></html>","result":"0x00000000","t":)"});
}

// Checks each argument against a buffer of the test's own, apart from the two slot buffers of
// Host.
TEST_F(WebView2SimTest, SharedBufferArgumentsAreChecked) {
  Host host;
  Play(host, "");
  ASSERT_TRUE(host.Loop([&] { return host.observed.navigations > 0; }));
  ComPtr<ICoreWebView2_17> webview17;
  ASSERT_EQ(host.webview.As(&webview17), S_OK);
  ComPtr<ICoreWebView2Environment12> environment12;
  ASSERT_EQ(host.environment.As(&environment12), S_OK);

  ComPtr<ICoreWebView2SharedBuffer> buffer;
  EXPECT_EQ(environment12->CreateSharedBuffer(0, &buffer), E_INVALIDARG);
  ASSERT_EQ(environment12->CreateSharedBuffer(4096, &buffer), S_OK);
  UINT64 size = 0;
  EXPECT_EQ(buffer->get_Size(&size), S_OK);
  EXPECT_EQ(size, 4096u);
  constexpr auto kWrite = COREWEBVIEW2_SHARED_BUFFER_ACCESS_READ_WRITE;
  EXPECT_EQ(webview17->PostSharedBufferToScript(buffer.Get(), kWrite, L"{\"slot\":0"), E_INVALIDARG);
  EXPECT_EQ(webview17->PostSharedBufferToScript(nullptr, kWrite, L"{\"slot\":0}"), E_INVALIDARG);
  // Null and empty additional data are both accepted, while the unfinished JSON above is not.
  EXPECT_EQ(webview17->PostSharedBufferToScript(buffer.Get(), kWrite, nullptr), S_OK);
  EXPECT_EQ(webview17->PostSharedBufferToScript(buffer.Get(), kWrite, L""), S_OK);

  const HRESULT closed = static_cast<HRESULT>(0x80000013);  // RO_E_CLOSED
  // Close ends the use of the memory while the object itself lives on through the ComPtr, so later
  // calls can still be made and answer with the closed error.
  EXPECT_EQ(buffer->Close(), S_OK);
  BYTE* memory = nullptr;
  EXPECT_EQ(buffer->get_Buffer(&memory), closed);
  EXPECT_EQ(webview17->PostSharedBufferToScript(buffer.Get(), kWrite, L"{\"slot\":1}"), closed);

  // Placeholder slots answer E_NOTIMPL.
  ComPtr<ICoreWebView2Environment> environment;
  EXPECT_EQ(webview17->get_Environment(&environment), E_NOTIMPL);
}

TEST_F(WebView2SimTest, ApartmentIsChecked) {
  // Each request runs on a thread of its own, because the test's thread is already in a
  // single-threaded apartment from SetUp. The error is the return value of the call itself, so no
  // message loop is needed.
  auto requestOn = [this](bool com, DWORD apartment) {
    HRESULT result = S_OK;
    std::thread([&] {
      if (com) CoInitializeEx(nullptr, apartment);
      Write(folder_ / L"scenario.txt", "");
      HMODULE library = LoadLibraryW(vireta::kWebView2LoaderName);
      const auto create = reinterpret_cast<vireta::CreateCoreWebView2EnvironmentWithOptionsFunction>(
          reinterpret_cast<void*>(GetProcAddress(library, vireta::kCreateEnvironmentWithOptionsExport)));
      auto handler =
          EnvironmentHandler::Make([](HRESULT, ICoreWebView2Environment*) { return S_OK; });
      result = create(nullptr, nullptr, nullptr, handler.Get());
      if (com) CoUninitialize();
    }).join();
    return result;
  };
  EXPECT_EQ(requestOn(true, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  // The apartment argument goes unused here, as the thread skips CoInitializeEx.
  EXPECT_EQ(requestOn(false, 0), CO_E_NOTINITIALIZED);
}

// The first two lines are reported as "scenario-error". The third is a known command with an
// unknown event and is reported as "page-error" under its line number.
TEST_F(WebView2SimTest, ScenarioMistakesAreReported) {
  Host host;
  Play(host, "post-strin ready\nfail Navigate\nwait-for nothing\n");
  // Waits for the last of the three expected entries. The result is not checked, because after a
  // timeout ExpectInOrder fails and prints the transcript.
  host.Loop([&] { return Transcript().find("page-error") != std::string::npos; });
  ExpectInOrder({R"({"scenario-error":"line 1: unknown command: post-strin ready","t":)",
                 R"({"scenario-error":"line 2: expected: fail <method> <hresult> [<call>]: fail Navigate","t":)",
                 R"({"page-error":"unknown event","command":"wait-for","line":3,"t":)"});
}

// The late events come while the program releases its controller, from inside that Release.
TEST_F(WebView2SimTest, LateEventsArriveDuringTheControllersRelease) {
  Host host;
  Play(host, "late-message bye\nlate-navigation\n");
  ASSERT_TRUE(host.Loop([&] { return host.observed.navigations > 0; }));
  // No Loop follows, so the checks below hold only if both late events were delivered before this
  // call returned.
  host.ReleaseBrowser();
  EXPECT_EQ(host.observed.messages, std::vector<std::wstring>{L"bye"});
  // One from the normal load and one late. The late event has overwritten the success of the
  // first, so the two checks below are about the late one.
  EXPECT_EQ(host.observed.navigations, 2);
  EXPECT_EQ(host.observed.navigationSuccess, FALSE);
  EXPECT_EQ(host.observed.navigationStatus, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
  // The closing quote after ICoreWebView2 in the last fragment keeps it from matching longer
  // interface names such as the controller's.
  ExpectInOrder({R"({"released":"ICoreWebView2Controller")", R"({"event":"WebMessageReceived","text":"bye")",
                 R"({"event":"NavigationCompleted","success":false,"status":14,"navigationId":1,"late":true)",
                 R"({"released":"ICoreWebView2")"});
}

// A test under Wine names its files with Unix paths; the stand-in finds them all the same.
TEST_F(WebView2SimTest, UnixPathsFromWineTests) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  // Looked up at run time because kernel32 exports this function only under Wine; elsewhere the
  // test is skipped.
  const auto toUnix = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (toUnix == nullptr) GTEST_SKIP() << "not under Wine";
  auto unixPath = [&](const std::wstring& path) {
    char* name = toUnix(path.c_str());
    // Widens byte by byte, which suits ASCII paths.
    std::wstring wide(name, name + strlen(name));
    // Wine allocates the name on the process heap and leaves freeing it to the caller.
    HeapFree(GetProcessHeap(), 0, name);
    return wide;
  };
  Write(folder_ / L"picture.bin", std::string("\x01\x02\x03\x04", 4));
  const std::wstring picture = unixPath(folder_ / L"picture.bin");
  Write(folder_ / L"scenario.txt",
        "post-string ready\nwait-buffers\ncopy-file 1 " + std::string(picture.begin(), picture.end()) + "\n");
  Host host;
  {
    // Does by hand what Play does, because Play would set Windows paths. The host is declared
    // outside this block and so outlives the two variables.
    ScopedEnvironment scenarioVariable(L"VIRETA_WEBVIEW2_SCENARIO", unixPath(folder_ / L"scenario.txt").c_str());
    ScopedEnvironment transcriptVariable(L"VIRETA_WEBVIEW2_TRANSCRIPT", unixPath(folder_ / L"unix.jsonl").c_str());
    host.Start(folder_ / L"WebView2");
  }
  // The host gets no message about the copy, so the condition polls the transcript.
  ASSERT_TRUE(host.Loop([&] { return Read(folder_ / L"unix.jsonl").find("copy-file") != std::string::npos; }));
  EXPECT_NE(Read(folder_ / L"unix.jsonl").find(R"("slot":"1","path":")"), std::string::npos);
  EXPECT_NE(Read(folder_ / L"unix.jsonl").find(R"(picture.bin","bytes":4,"t":)"), std::string::npos);
}

// The page holds still until the test has created the file it names.
TEST_F(WebView2SimTest, WaitFileHoldsThePageUntilTheFileExists) {
  Host host;
  const std::wstring go = folder_ / L"go";
  Play(host, "post-string one\nwait-file " + std::string(go.begin(), go.end()) + "\npost-string two\n");
  ASSERT_TRUE(host.Loop([&] { return host.observed.messages.size() == 1; }));
  // Keeps serving messages for 300 ms more, which gives "two" the chance to arrive too early. The
  // loop's result does not matter here.
  const ULONGLONG until = GetTickCount64() + 300;
  host.Loop([&] { return GetTickCount64() >= until; });
  EXPECT_EQ(host.observed.messages, std::vector<std::wstring>{L"one"});
  // An empty file is enough, since the page waits for its existence and not for its content.
  Write(go, "");
  ASSERT_TRUE(host.Loop([&] { return host.observed.messages.size() == 2; }));
  EXPECT_EQ(host.observed.messages.back(), L"two");
  ExpectInOrder({R"({"page":"wait-file","path":")", R"(go","t":)"});
}

}  // namespace
