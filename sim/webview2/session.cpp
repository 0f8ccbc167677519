#include "sim/webview2/session.h"

#include <utility>

#include "sim/webview2/environment_variable.h"
#include "sim/webview2/interface_names.h"
#include "sim/webview2/json_text.h"
#include "sim/webview2/shared_buffer.h"

// The linker places this symbol at the module's base, so its address is the handle of the module
// holding this code, even in a DLL, where GetModuleHandle(nullptr) would name the executable.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace vireta::sim {
namespace {

constexpr UINT kRunTaskMessage = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"ViretaWebView2StandIn";

std::string ReadFileText(const std::wstring& path, bool* found) {
  std::string text;
  *found = false;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  *found = true;
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) text.append(chunk, read);
  CloseHandle(file);
  return text;
}

}  // namespace

std::wstring WindowsPath(const std::wstring& path) {
  if (path.empty() || path[0] != L'/') return path;
  using DosName = LPWSTR(CDECL*)(LPCSTR);
  // Wine's kernel32 exports this function; on Windows the lookup gives null and the path stays
  // unchanged.
  const auto convert = reinterpret_cast<DosName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (convert == nullptr) return path;
  LPWSTR converted = convert(Utf8(path).c_str());
  if (converted == nullptr) return path;
  std::wstring result = converted;
  // Wine allocates the string on the process heap, so it is copied first and then freed here.
  HeapFree(GetProcessHeap(), 0, converted);
  return result;
}

std::shared_ptr<Session> Session::Start() {
  std::shared_ptr<Session> session(new Session());
  session->thread_ = GetCurrentThreadId();
  session->transcript_.Open(WindowsPath(EnvironmentVariable(kTranscriptVariable)));

  const std::wstring scenarioPath = WindowsPath(EnvironmentVariable(kScenarioVariable));
  if (!scenarioPath.empty()) {
    bool found = false;
    const std::string text = ReadFileText(scenarioPath, &found);
    if (!found) {
      session->Write(Record("scenario-error", "scenario file not found").Text("path", scenarioPath));
    }
    session->scenario_ = ParseScenario(text);
    for (const std::string& error : session->scenario_.errors) {
      session->Write(Record("scenario-error", error.c_str()));
    }
  }

  const HINSTANCE module = reinterpret_cast<HINSTANCE>(&__ImageBase);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &Session::WindowProc;
  windowClass.hInstance = module;
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);  // already registered by an earlier session: fine
  session->messageWindow_ =
      CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
  SetWindowLongPtrW(session->messageWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(session.get()));
  session->player_.Start(session->messageWindow_);
  const std::wstring port = EnvironmentVariable(kBridgeVariable);
  if (!port.empty()) {
    session->bridgeResult_ = session->bridge_.Connect(session->messageWindow_, port);
    if (FAILED(session->bridgeResult_)) {
      session->Write(Record("bridge", "connection failed").Text("port", port).Hresult("result", session->bridgeResult_));
    }
  }
  return session;
}

Session::~Session() {
  if (messageWindow_ != nullptr) {
    // DestroyWindow sends further messages; clearing the pointer first keeps WindowProc away from
    // a session that is being destroyed.
    SetWindowLongPtrW(messageWindow_, GWLP_USERDATA, 0);
    DestroyWindow(messageWindow_);
  }
}

HRESULT Session::Finish(Record& record, HRESULT result) {
  record.Hresult("result", result);
  Write(record);
  return result;
}

// A call from the wrong thread is neither counted nor recorded here. A failure with call 2 lets
// the first call of that method through, fails the second and lets the third through; with call 0
// each one fails. The first fitting entry wins.
std::optional<HRESULT> Session::Enter(const char* method) {
  if (GetCurrentThreadId() != thread_) return RPC_E_WRONG_THREAD;
  const unsigned call = ++calls_[method];
  const auto found = scenario_.failures.find(method);
  if (found == scenario_.failures.end()) return std::nullopt;
  for (const ScenarioFailure& failure : found->second) {
    if (failure.call == 0 || failure.call == call) return failure.result;
  }
  return std::nullopt;
}

bool Session::Refuses(const char* object, REFIID iid) {
  // IUnknown is exempt from refusals and is not recorded.
  if (IsEqualIID(iid, IID_IUnknown)) return false;
  const std::string name = InterfaceName(iid);
  const bool refused = scenario_.refusedInterfaces.count(name) > 0;
  Write(Record("call", "QueryInterface")
            .Utf8Text("object", object)
            .Utf8Text("interface", name)
            .Flag("refused", refused));
  return refused;
}

void Session::Post(std::function<void()> task) {
  tasks_.push_back(std::move(task));
  PostMessageW(messageWindow_, kRunTaskMessage, 0, 0);
}

void Session::RunOneTask() {
  if (tasks_.empty()) return;
  // The task leaves the queue before it runs, since it may post more or run a modal loop that
  // comes back here, and must not be started twice.
  std::function<void()> task = std::move(tasks_.front());
  tasks_.pop_front();
  task();
}

void Session::DeliverToPage(const std::wstring& json) {
  // Kept for the player's wait-json in both modes. ClearPage leaves this list alone, so the
  // player's cursor into it stays valid.
  jsonToPage.push_back(json);
  bridge_.Send("{\"type\":\"json\"}", Utf8(json));
}

// Dropping the slots gives up the page's references; a buffer that nobody else holds is destroyed
// here.
void Session::ClearPage() {
  pageLoaded = false;
  pageSlots[1].Reset();
  pageSlots[0].Reset();
}

LRESULT CALLBACK Session::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* session = reinterpret_cast<Session*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (session != nullptr) {
    if (message == kRunTaskMessage) {
      session->RunOneTask();
      return 0;
    }
    if (message == BrowserBridge::kSocketMessage) {
      session->bridge_.OnSocketMessage(lParam);
      return 0;
    }
    if (message == WM_TIMER && wParam == ScenarioPlayer::kTimer) {
      session->player_.Poll();
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace vireta::sim
