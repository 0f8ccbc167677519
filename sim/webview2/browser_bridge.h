#pragma once
// Browser mode: the page runs in a real headless Chromium, driven by the Node bridge
// (sim/webview2/bridge) that listens on 127.0.0.1. The same objects serve the program; this
// is the page driver beside the scenario player. The socket reports through the session's
// message window (WSAAsyncSelect), so everything stays on the caller's thread.
//
// Each message both ways: three little-endian 32-bit lengths (header, text, data), then the
// header (an ASCII JSON object of numbers and plain words), the text (UTF-8) and the data.
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vireta::sim {

class Session;

inline constexpr wchar_t kBridgeVariable[] = L"VIRETA_WEBVIEW2_BRIDGE";

class BrowserBridge {
 public:
  static constexpr UINT kSocketMessage = WM_APP + 2;

  explicit BrowserBridge(Session& session) : session_(session) {}
  ~BrowserBridge();
  BrowserBridge(const BrowserBridge&) = delete;
  BrowserBridge& operator=(const BrowserBridge&) = delete;

  // Connects to the bridge's port on 127.0.0.1; reports through `window`.
  HRESULT Connect(HWND window, const std::wstring& port);
  bool connected() const { return socket_ != INVALID_SOCKET; }

  void Send(std::string_view header, std::string_view text = {}, std::string_view data = {});
  void OnSocketMessage(LPARAM lParam);

 private:
  void Receive();
  void Flush();
  // Handles the complete messages received so far, unless a handler of ours is running
  // (a modal loop inside it dispatches socket messages too): the outer call goes on.
  void Dispatch();
  void Handle(std::string_view header, std::string_view text, std::string_view data);
  void Disconnect(const char* why);

  Session& session_;
  SOCKET socket_ = INVALID_SOCKET;
  std::string inbound_;
  std::string outbound_;
  bool dispatching_ = false;
};

// The value of `key` in a header: the text up to the next ',' or '}', quotes removed.
std::string HeaderWord(std::string_view header, std::string_view key);
std::uint64_t HeaderNumber(std::string_view header, std::string_view key);
// "%3A" → ':' and so on, for header words the bridge percent-encodes.
std::string PercentDecoded(std::string_view text);

}  // namespace vireta::sim
