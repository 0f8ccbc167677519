#pragma once
// One run of the stand-in, from a loader call on: the scenario, the transcript, the queue
// that delivers callbacks later on the caller's thread (through a message-only window that
// the caller's message loop serves), and the page's state. Everything here is touched on
// the caller's thread only.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/webview2/browser_bridge.h"
#include "sim/webview2/page_view.h"
#include "sim/webview2/scenario.h"
#include "sim/webview2/scenario_player.h"
#include "sim/webview2/sim_com.h"
#include "sim/webview2/transcript.h"

namespace vireta::sim {

class SharedBuffer;
class WebView;

inline constexpr wchar_t kScenarioVariable[] = L"VIRETA_WEBVIEW2_SCENARIO";
inline constexpr wchar_t kTranscriptVariable[] = L"VIRETA_WEBVIEW2_TRANSCRIPT";

class Session {
 public:
  // Reads the scenario and opens the transcript that the environment names; the caller's
  // thread becomes the thread of every object and callback.
  static std::shared_ptr<Session> Start();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const Scenario& scenario() const { return scenario_; }
  void Write(const Record& record) { transcript_.Write(record); }
  // Writes `record` with its result and hands the result back.
  HRESULT Finish(Record& record, HRESULT result);

  // Early answer of a method: RPC_E_WRONG_THREAD off the caller's thread, else the failure the
  // scenario sets for this call of `method` (calls are counted per method).
  std::optional<HRESULT> Enter(const char* method);
  // Whether the scenario makes QueryInterface refuse this IID; records the query.
  bool Refuses(const char* object, REFIID iid);

  // Browser mode: the bridge to the real page, connected by Start when the environment names
  // its port. A failed connection is the loader call's answer.
  BrowserBridge& bridge() { return bridge_; }
  HRESULT bridgeResult() const { return bridgeResult_; }

  // Runs `task` later on the caller's thread, in order, one task per window message.
  void Post(std::function<void()> task);

  // Page and window state.
  HWND parentWindow = nullptr;
  WebView* webView = nullptr;  // the live browser object, not owned
  bool environmentCallbackDone = false;
  bool controllerCallbackDone = false;
  bool navigationCompleted = false;  // the latest navigation has completed, with or without success
  bool pageLoaded = false;           // ... and with success: the page runs
  ComPtr<SharedBuffer> pageSlots[2];   // the buffers the page keeps, by the slot of their data
  std::vector<std::wstring> jsonToPage;  // the program's JSON messages the page received
  std::vector<SharedBuffer*> buffers;    // every live buffer, to know the program's arguments
  PageView pageView;  // browser mode: the real page's look in the program's window
  std::uint64_t nextToken = 1;
  std::uint64_t nextNavigationId = 1;
  std::uint64_t nextBufferId = 1;

  // A JSON message from the program reaches the page (and the real page in browser mode).
  void DeliverToPage(const std::wstring& json);

  // The page has gone (reload, navigation, browser released): it drops what it held.
  void ClearPage();

 private:
  Session() = default;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void RunOneTask();

  DWORD thread_ = 0;
  Scenario scenario_;
  Transcript transcript_;
  std::map<std::string, unsigned> calls_;
  HWND messageWindow_ = nullptr;
  std::deque<std::function<void()>> tasks_;
  ScenarioPlayer player_{*this};
  BrowserBridge bridge_{*this};
  HRESULT bridgeResult_ = S_OK;
};

// A path from the scenario or the environment: a Unix path (a test under Wine) becomes the
// Windows path of the same file.
std::wstring WindowsPath(const std::wstring& path);

}  // namespace vireta::sim
