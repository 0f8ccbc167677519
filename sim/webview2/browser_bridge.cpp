/*
 * Carries messages between the session's objects and the bridge over one non-blocking loopback
 * socket. Incoming bytes gather in inbound_ until Dispatch can cut off whole messages, and Handle
 * turns each into a call on the web view, the page picture or the transcript. Outgoing messages
 * queue in outbound_, and Flush sends as much as the socket takes. Connect must succeed first:
 * until then, and after Disconnect, Send drops what it is given. Window messages drive the reading
 * and resume a send that stalled.
 */
#include "sim/webview2/browser_bridge.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>

#include "sim/webview2/json_text.h"
#include "sim/webview2/session.h"
#include "sim/webview2/shared_buffer.h"
#include "sim/webview2/web_view.h"

namespace vireta::sim {
namespace {

// The three 32-bit lengths that open each message; no length can be read before these 12 bytes are
// there.
constexpr size_t kPrefixBytes = 12;

// Reads through unsigned char, because a plain char of 0x80 or more could be negative and spoil
// the upper bits. The bytes 2C 01 00 00 give 0x2C + 0x01 * 256 = 300.
std::uint32_t ReadLength(const char* at) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(at);
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The counterpart of ReadLength, lowest byte first: 300 is appended as 2C 01 00 00.
void AppendLength(std::string& out, size_t length) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((length >> shift) & 0xFF));
}

}  // namespace

// A plain text search, not a JSON parser: the key must be followed directly by its colon, and a
// value may hold no comma or closing brace. With {"type":"message","slot":1} the key slot gives 1
// and type gives message. A missing key gives an empty string.
std::string HeaderWord(std::string_view header, std::string_view key) {
  const std::string quoted = "\"" + std::string(key) + "\":";
  const size_t at = header.find(quoted);
  if (at == std::string_view::npos) return {};
  size_t start = at + quoted.size();
  size_t end = header.find_first_of(",}", start);
  if (end == std::string_view::npos) end = header.size();
  std::string value(header.substr(start, end - start));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

// An escape is decoded only when two hex digits follow the percent sign; anything else is copied
// as it stands. So "a%3Ab" becomes "a:b", while "5%" and "%zz" stay unchanged.
std::string PercentDecoded(std::string_view text) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && digit(text[i + 1]) >= 0 && digit(text[i + 2]) >= 0) {
      out += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Gives 0 for a missing key as well as for a word that is no number, since ParseUnsigned leaves
// the value alone when it fails. Callers that must tell the cases apart look at HeaderWord first.
std::uint64_t HeaderNumber(std::string_view header, std::string_view key) {
  std::uint64_t value = 0;
  ParseUnsigned(HeaderWord(header, key), &value);
  return value;
}

BrowserBridge::~BrowserBridge() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
}

HRESULT BrowserBridge::Connect(HWND window, const std::wstring& port) {
  std::uint64_t number = 0;
  // Port 0 and numbers that do not fit 16 bits are refused here, before the cast to u_short could
  // cut them down.
  if (!ParseUnsigned(Utf8(port), &number) || number == 0 || number > 65535) return E_INVALIDARG;
  WSADATA data{};
  const int started = WSAStartup(MAKEWORD(2, 2), &data);
  // WSAStartup returns its error directly; WSAGetLastError serves only the calls after it.
  if (started != 0) return HRESULT_FROM_WIN32(started);
  SOCKET made = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (made == INVALID_SOCKET) return HRESULT_FROM_WIN32(WSAGetLastError());
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(number));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only, whatever the variable says
  if (connect(made, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Saved before closesocket, which may replace the thread's last error.
    const int error = WSAGetLastError();
    closesocket(made);
    return HRESULT_FROM_WIN32(error);
  }
  // Sends small messages at once rather than holding them back to be merged with later ones.
  BOOL noDelay = TRUE;
  setsockopt(made, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
  // This also makes the socket non-blocking, which Receive and Flush rely on: their loops end when
  // a call would block. The connect above still blocks, so its result is known here.
  if (WSAAsyncSelect(made, window, kSocketMessage, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
    const int error = WSAGetLastError();
    closesocket(made);
    return HRESULT_FROM_WIN32(error);
  }
  // Set only after every step has succeeded, so connected() never reports a half-prepared socket.
  socket_ = made;
  session_.Write(Record("bridge", "connected").Unsigned("port", number));
  return S_OK;
}

// Puts the whole message in the queue before sending, so messages keep their order even when an
// earlier one is still partly unsent.
void BrowserBridge::Send(std::string_view header, std::string_view text, std::string_view data) {
  if (!connected()) return;
  AppendLength(outbound_, header.size());
  AppendLength(outbound_, text.size());
  AppendLength(outbound_, data.size());
  outbound_.append(header).append(text).append(data);
  Flush();
}

void BrowserBridge::Flush() {
  while (connected() && !outbound_.empty()) {
    const int sent = send(socket_, outbound_.data(), static_cast<int>(outbound_.size()), 0);
    if (sent == SOCKET_ERROR) {
      if (WSAGetLastError() != WSAEWOULDBLOCK) Disconnect("send failed");
      return;  // FD_WRITE comes when there is room again
    }
    // send may take only a part: of 100 queued bytes with 60 taken, the other 40 stay at the front
    // for the next round.
    outbound_.erase(0, static_cast<size_t>(sent));
  }
}

void BrowserBridge::OnSocketMessage(LPARAM lParam) {
  switch (WSAGETSELECTEVENT(lParam)) {
    case FD_READ:
      Receive();
      break;
    case FD_WRITE:
      Flush();
      break;
    case FD_CLOSE:
      // Data may still wait in the socket when the close is reported, so it is read and handled
      // before the socket goes.
      Receive();
      Disconnect("the bridge closed the connection");
      break;
  }
}

void BrowserBridge::Receive() {
  char chunk[65536];
  while (connected()) {
    const int read = recv(socket_, chunk, sizeof chunk, 0);
    if (read > 0) {
      inbound_.append(chunk, static_cast<size_t>(read));
      continue;
    }
    if (read == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) break;
    break;  // closed or failed: FD_CLOSE follows
  }
  // Runs after a close or an error too, since complete messages may have arrived before it.
  Dispatch();
}

void BrowserBridge::Dispatch() {
  // In a nested call the new bytes are already in inbound_, and the outer loop picks them up. This
  // keeps messages in order and one handler from starting inside another.
  if (dispatching_) return;
  dispatching_ = true;
  while (inbound_.size() >= kPrefixBytes) {
    const size_t headerBytes = ReadLength(inbound_.data());
    const size_t textBytes = ReadLength(inbound_.data() + 4);
    const size_t dataBytes = ReadLength(inbound_.data() + 8);
    const size_t total = kPrefixBytes + headerBytes + textBytes + dataBytes;
    // A message that is not complete stays in the buffer until more bytes come. Lengths of 20, 5
    // and 0 need 12 + 20 + 5 + 0 = 37 bytes.
    if (inbound_.size() < total) break;
    const std::string header = inbound_.substr(kPrefixBytes, headerBytes);
    const std::string text = inbound_.substr(kPrefixBytes + headerBytes, textBytes);
    std::string data = inbound_.substr(kPrefixBytes + headerBytes + textBytes, dataBytes);
    // The parts are copied and the message removed before Handle runs, because a handler's modal
    // loop can append to inbound_ and move its memory.
    inbound_.erase(0, total);
    Handle(header, text, data);
  }
  dispatching_ = false;
}

void BrowserBridge::Handle(std::string_view header, std::string_view text, std::string_view data) {
  const std::string type = HeaderWord(header, "type");
  WebView* webView = session_.webView;
  if (type == "bridge-error") {
    session_.Write(Record("bridge", "error").Utf8Text("text", text));
    return;
  }
  if (webView == nullptr) return;  // the program has let go of the browser: the page is gone
  if (type == "navigation-completed") {
    webView->CompleteNavigation(HeaderNumber(header, "navigationId"), HeaderWord(header, "success") == "true",
                                static_cast<int>(HeaderNumber(header, "status")));
  } else if (type == "message") {
    // The word itself is tested because HeaderNumber gives 0 for a missing slot, which would look
    // like slot 0.
    const std::string slotWord = HeaderWord(header, "slot");
    if (!slotWord.empty()) {
      const std::uint64_t dropped = HeaderNumber(header, "dropped");
      if (dropped > 0) session_.Write(Record("bridge", "frames-dropped").Unsigned("count", dropped));
      // The slot's bytes as the page left them when it posted the message.
      const std::uint64_t slot = HeaderNumber(header, "slot");
      SharedBuffer* buffer = slot <= 1 ? session_.pageSlots[slot].Get() : nullptr;
      if (buffer != nullptr && buffer->PageMemory() != nullptr) {
        // Copied before the message is delivered, so the program's handler finds the bytes that
        // belong to it. The shorter of the two sizes limits the copy.
        std::memcpy(buffer->PageMemory(), data.data(), std::min<size_t>(data.size(), buffer->size()));
      }
    }
    // The address of the document that posted it, percent-encoded by the bridge.
    const std::string source = PercentDecoded(HeaderWord(header, "source"));
    webView->DeliverWebMessage(Wide(text), HeaderWord(header, "json") == "true", Wide(source));
  } else if (type == "paint") {
    session_.pageView.Show(data);
  } else if (type == "permission") {
    const int state = webView->RaisePermission(static_cast<int>(HeaderNumber(header, "kind")));
    // Returns the request number from the header, so the bridge can match the answer to its
    // question.
    Send("{\"type\":\"permission-state\",\"request\":" + std::to_string(HeaderNumber(header, "request")) +
         ",\"state\":" + std::to_string(state) + "}");
  } else {
    session_.Write(Record("bridge", "unknown message").Utf8Text("header", header));
  }
}

// Safe to repeat, as only the first call closes and records. Unsent bytes are dropped, but
// inbound_ stays, so an outer Dispatch can still finish the messages it holds.
void BrowserBridge::Disconnect(const char* why) {
  if (!connected()) return;
  closesocket(socket_);
  socket_ = INVALID_SOCKET;
  outbound_.clear();
  session_.Write(Record("bridge", "disconnected").Utf8Text("why", why));
}

}  // namespace vireta::sim
