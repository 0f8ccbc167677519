#pragma once
// ReceiverApp, the receiver's one central object. It has internal linkage, so exactly one
// translation unit (receiver_main.cpp) includes this header together with the receiver_app_*
// files that define its members. Everything runs on the UI thread; no member takes a lock.
#include <windows.h>
#include <wrl/client.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame_buffer/shared_frame_writer.h"
#include "platform/webview2/webview2.h"
#include "receiver/media_recorder.h"

namespace {

using Microsoft::WRL::ComPtr;

inline constexpr wchar_t ReceiverWindowClassName[] = L"ViretaReceiverWindow";
inline constexpr wchar_t ReceiverWindowTitle[] = L"Vireta";
inline constexpr UINT_PTR UsageTimerId = 1;
inline constexpr int ReceiverIconResource = 101;

// A string that the runtime allocated, freed on every way out of a handler.
struct CoTaskMemFreer {
  void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};
using CoTaskMemString = std::unique_ptr<wchar_t, CoTaskMemFreer>;

class ReceiverApp {
 public:
  ReceiverApp();
  ~ReceiverApp();
  ReceiverApp(const ReceiverApp&) = delete;
  ReceiverApp& operator=(const ReceiverApp&) = delete;

  // Start-up and message loop: 1 for a start-up failure, else the exit code of WM_QUIT.
  int Run(HINSTANCE instanceHandle, int showCommand, std::wstring url);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Logs the text with hr, then shows the modal error box owned by the window.
  void ShowError(const wchar_t* text, HRESULT hr);

  void InitializeUsageMonitor();
  void UpdateBrowserBounds();
  HRESULT OnWebMessageReceived(ICoreWebView2WebMessageReceivedEventArgs* args);
  HRESULT OnNavigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args);
  HRESULT PostSharedBuffers();
  HRESULT PublishBrowserFrame(const std::uint8_t* slot, const std::wstring& descriptor);
  HRESULT PostDiagnostics();
  void PostMediaResult(std::wstring_view action, HRESULT hr, std::wstring_view path);
  void ApplyWindowLayout(int clientWidth, int clientHeight, std::wstring_view name);
  // Touches no member: its handler holds no object.
  static HRESULT OnPermissionRequested(ICoreWebView2PermissionRequestedEventArgs* args);

 private:
  HRESULT OnEnvironmentCreated(HRESULT result, ICoreWebView2Environment* createdEnvironment);
  HRESULT OnControllerCreated(HRESULT result, ICoreWebView2Controller* createdController);
  void PollUsage();
  // Whether an address is of the receiver page's origin: the page it navigated to, or the
  // built-in page.
  bool IsReceiverPageSource(std::wstring_view source) const;
  // True for a message of the page the receiver navigated to; any other is logged (once per
  // navigation and origin) and ignored.
  bool IsFromReceiverPage(ICoreWebView2WebMessageReceivedEventArgs* args);
  // The control shows this address: another origin forgets the page's "ready", so only a
  // document of the own origin that says it again hears of camera usage.
  void NoteShownSource(std::wstring_view source);
  // S_OK while the control shows a document of the receiver page's origin; else E_POINTER
  // without a browser, the failure of get_Source, or E_ACCESSDENIED for another origin.
  // Every post to the page is made only after it answered S_OK.
  HRESULT CheckReceiverPageShown();
  // PostWebMessageAsJson to the receiver's own page only; else the check's failure.
  HRESULT PostJsonToReceiverPage(const wchar_t* json);
  HRESULT OnReadyMessage();
  HRESULT OnSnapshotMessage();
  HRESULT OnQualityMessage(std::wstring_view value);
  HRESULT OnFrameMessage(const std::wstring& message);

  // Declaration order is construction order; destruction runs in reverse, so the browser
  // objects and the recording go while Media Foundation and COM are still up.
  HINSTANCE instance = nullptr;
  HWND window = nullptr;       // kept after the window is destroyed
  HANDLE usageEvent = nullptr;  // closed by WM_DESTROY only
  std::wstring userDataFolder;
  std::wstring receiverUrl;  // empty: the built-in test page
  std::wstring ignoredOrigin;  // the other origin last logged; cleared by each navigation
  std::uint64_t lastUsageSignalTick = 0;
  bool consumerActive = false;
  bool pageReady = false;  // a document of the own origin said "ready" and the control has not left it
  EventRegistrationToken webMessageToken = {};
  EventRegistrationToken permissionToken = {};
  EventRegistrationToken navigationToken = {};
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;  // released, never closed
  ComPtr<ICoreWebView2> webview;
  std::array<ComPtr<ICoreWebView2SharedBuffer>, 2> slotBuffers;  // released index 1 first
  std::array<std::uint8_t*, 2> slotMemory = {nullptr, nullptr};  // into slotBuffers, not owned
  SharedFrameWriter frameWriter;
  MediaRecorder recorder;  // its destruction finalises a running recording
  std::vector<std::uint8_t> lastFrame;
  // The size lastFrame was converted at; a quality change leaves both until the next frame.
  std::uint32_t lastFrameWidth = 0;
  std::uint32_t lastFrameHeight = 0;
  std::uint32_t outputWidth = 1280;
  std::uint32_t outputHeight = 720;
  std::uint64_t frameMessageCount = 0;
  std::wstring layoutName = L"setup";
};

// The one live object, for the handlers that the runtime may still call during or after the
// object's destruction: they reach the object only while it is this one.
ReceiverApp* liveReceiverApp = nullptr;

}  // namespace
