/*
 * Plays the scenario's actions in order, driven by a timer on the session's window. Poll runs
 * actions until one has to wait, then leaves and tries the same one again at the next tick. Run
 * handles waits itself and passes the rest to WindowAction, which needs only a window, or to
 * PageAction, which needs a loaded page. Waiting never blocks the thread: next_, the deadline and
 * the JSON cursor keep the state between ticks. A wait that times out is recorded, and the player
 * moves on.
 */
#include "sim/webview2/scenario_player.h"

#include <cstring>
#include <string>
#include <vector>

#include "sim/webview2/json_text.h"
#include "sim/webview2/session.h"
#include "sim/webview2/shared_buffer.h"
#include "sim/webview2/web_view.h"

namespace vireta::sim {
namespace {

constexpr UINT kPollMilliseconds = 10;

// The LPARAM carries the address of the caller's HWND. Returning FALSE ends the enumeration at the
// first window that fits; if none does, the caller's null stays.
BOOL CALLBACK FindProgramWindow(HWND window, LPARAM found) {
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (std::wstring(className) == L"#32770") return TRUE;  // a message box, not the program's window
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

// With no callback given, the ticks arrive as WM_TIMER messages at this window. An empty scenario
// starts no timer.
void ScenarioPlayer::Start(HWND window) {
  window_ = window;
  if (!session_.scenario().actions.empty()) SetTimer(window_, kTimer, kPollMilliseconds, nullptr);
}

void ScenarioPlayer::Poll() {
  if (busy_) return;  // an action's handler runs a modal loop: the page waits for it
  busy_ = true;
  const auto& actions = session_.scenario().actions;
  while (next_ < actions.size()) {
    // next_ stays put, so the waiting action is run again from its start; it must therefore do
    // nothing lasting before it stops waiting.
    if (Run(actions[next_]) == Step::kWaiting) break;
    ++next_;
    // Each action starts its own deadline; a leftover one would make the next wait end too early.
    deadlineSet_ = false;
  }
  if (next_ >= actions.size()) KillTimer(window_, kTimer);
  busy_ = false;
}

void ScenarioPlayer::Error(const ScenarioCommand& command, const char* why) {
  session_.Write(Record("page-error", why).Utf8Text("command", command.name).Number("line", command.line));
}

// The time limit starts at the first poll that finds the condition unmet: with 15000 ms and a
// first look at 1000, it ends at 16000. A timeout also returns kDone, so a caller that needs the
// condition must test it again.
ScenarioPlayer::Step ScenarioPlayer::WaitUntil(bool condition, const ScenarioCommand& command, const char* what) {
  if (condition) return Step::kDone;
  const std::uint64_t now = GetTickCount64();
  if (!deadlineSet_) {
    deadlineSet_ = true;
    deadline_ = now + session_.scenario().waitTimeoutMs;
  }
  if (now < deadline_) return Step::kWaiting;
  session_.Write(Record("page", "timeout")
                     .Utf8Text("command", command.name)
                     .Number("line", command.line)
                     .Utf8Text("waitingFor", what));
  return Step::kDone;
}

ScenarioPlayer::Step ScenarioPlayer::Run(const ScenarioCommand& command) {
  const std::string& name = command.name;
  const auto& w = command.words;
  if (name == "wait") {
    std::uint64_t milliseconds = 0;
    if (!ParseUnsigned(w[0], &milliseconds)) {
      Error(command, "expected milliseconds");
      return Step::kDone;
    }
    const std::uint64_t now = GetTickCount64();
    // Uses the action's own time rather than the scenario's wait-timeout, and running out is the
    // normal end here, so no timeout is recorded.
    if (!deadlineSet_) {
      deadlineSet_ = true;
      deadline_ = now + milliseconds;
    }
    return now >= deadline_ ? Step::kDone : Step::kWaiting;
  }
  if (name == "wait-for") {
    if (w[0] == "environment-callback") return WaitUntil(session_.environmentCallbackDone, command, w[0].c_str());
    if (w[0] == "controller-callback") return WaitUntil(session_.controllerCallbackDone, command, w[0].c_str());
    if (w[0] == "navigation-completed") return WaitUntil(session_.navigationCompleted, command, w[0].c_str());
    Error(command, "unknown event");
    return Step::kDone;
  }
  if (name == "wait-json") {
    const std::wstring wanted = Wide(command.rest);
    // The cursor makes each message count once: a match at index 2 moves it to 3, so the next
    // wait-json needs a later message, even for the same text. Messages that arrived before this
    // action still count if the cursor has not passed them.
    for (size_t i = jsonCursor_; i < session_.jsonToPage.size(); ++i) {
      if (session_.jsonToPage[i].find(wanted) != std::wstring::npos) {
        jsonCursor_ = i + 1;
        session_.Write(Record("page", "wait-json").Text("matched", session_.jsonToPage[i]));
        return Step::kDone;
      }
    }
    // The search above was the test, so only the time limit is left to check.
    return WaitUntil(false, command, "json");
  }
  if (name == "wait-file") {
    const std::wstring path = WindowsPath(Wide(command.rest));
    // Tests only that the path exists; a directory counts too, and a file may still be growing.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      session_.Write(Record("page", "wait-file").Text("path", path));
      return Step::kDone;
    }
    return WaitUntil(false, command, "file");
  }
  if (name == "resize" || name == "maximize" || name == "minimize" || name == "restore" || name == "close" ||
      name == "record-window") {
    return WindowAction(command);
  }
  return PageAction(command);
}

// Checks the slot and the range before giving out a pointer. On null the error is already
// recorded, so callers need only stop.
unsigned char* ScenarioPlayer::SlotMemory(const ScenarioCommand& command, std::uint64_t offset,
                                          std::uint64_t length) {
  std::uint64_t slot = 2;
  if (command.words.empty() || !ParseUnsigned(command.words[0], &slot) || slot > 1) {
    Error(command, "expected slot 0 or 1");
    return nullptr;
  }
  SharedBuffer* buffer = session_.pageSlots[slot].Get();
  if (buffer == nullptr) {
    Error(command, "the page holds no buffer for this slot");
    return nullptr;
  }
  // Subtracting avoids a sum that could wrap around. In a buffer of 100 bytes, offset 40 allows a
  // length of 60 but not 61.
  if (offset > buffer->size() || length > buffer->size() - offset) {
    Error(command, "outside the slot buffer");
    return nullptr;
  }
  return buffer->PageMemory() + offset;
}

ScenarioPlayer::Step ScenarioPlayer::PageAction(const ScenarioCommand& command) {
  WebView* webView = session_.webView;
  const bool pageReady = webView != nullptr && session_.pageLoaded;
  if (!pageReady) {
    // The condition is known to be false, so kDone here can only mean the time ran out, and the
    // action is then skipped.
    const Step step = WaitUntil(false, command, "page");
    if (step == Step::kDone) Error(command, "skipped: no page");
    return step;
  }
  const std::string& name = command.name;
  const auto& w = command.words;
  if (name == "post-string") {
    webView->DeliverWebMessage(Wide(command.rest), false);
  } else if (name == "post-json") {
    webView->DeliverWebMessage(Wide(command.rest), true);
  } else if (name == "wait-buffers") {
    const Step step = WaitUntil(session_.pageSlots[0] && session_.pageSlots[1], command, "both shared buffers");
    // kDone may also mean a timeout, so both slots are tested again before their ids are read.
    // Time already spent waiting for the page counts against the same deadline.
    if (step == Step::kDone && session_.pageSlots[0] && session_.pageSlots[1]) {
      session_.Write(Record("page", "wait-buffers")
                         .Unsigned("buffer0", session_.pageSlots[0]->id())
                         .Unsigned("buffer1", session_.pageSlots[1]->id()));
    }
    return step;
  } else if (name == "copy-file") {
    // Takes the path from rest, so blanks in it survive: in "0 my file.bin" the slot ends at 1,
    // the path starts at 2, and "my file.bin" stays whole.
    const size_t pathStart = command.rest.find(w[0]) + w[0].size() + 1;
    const std::wstring path = WindowsPath(Wide(command.rest.substr(std::min(pathStart, command.rest.size()))));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      Error(command, "file not found");
      return Step::kDone;
    }
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    // Asks for the whole file size at once, so a file larger than the buffer is refused, not cut
    // short. A null result does not return here, because the file handle must still be closed.
    unsigned char* memory = SlotMemory(command, 0, static_cast<std::uint64_t>(size.QuadPart));
    DWORD read = 0;
    if (memory != nullptr && size.QuadPart > 0) {
      ReadFile(file, memory, static_cast<DWORD>(size.QuadPart), &read, nullptr);
    }
    CloseHandle(file);
    if (memory != nullptr) {
      session_.Write(
          Record("page", "copy-file").Utf8Text("slot", w[0]).Text("path", path).Unsigned("bytes", read));
    }
  } else if (name == "fill" || name == "pattern") {
    std::uint64_t offset = 0, length = 0, value = 0;
    if (!ParseUnsigned(w[1], &offset) || !ParseUnsigned(w[2], &length) || !ParseUnsigned(w[3], &value)) {
      Error(command, "expected numbers");
      return Step::kDone;
    }
    unsigned char* memory = SlotMemory(command, offset, length);
    if (memory == nullptr) return Step::kDone;
    if (name == "fill") {
      std::memset(memory, static_cast<int>(value & 0xFF), static_cast<size_t>(length));
    } else {
      // Byte i is (i + seed) % 251, so seed 250 gives 250, 0, 1 and so on. Data displaced by 256
      // bytes differs by 5 in the sequence, so the shift shows.
      for (std::uint64_t i = 0; i < length; ++i) memory[i] = static_cast<unsigned char>((i + value) % 251);
    }
    session_.Write(Record("page", name.c_str())
                       .Utf8Text("slot", w[0])
                       .Unsigned("offset", offset)
                       .Unsigned("length", length)
                       .Unsigned(name == "fill" ? "value" : "seed", value));
  } else if (name == "permission") {
    int kind = 0;
    if (!ParsePermissionKind(w[0], &kind)) {
      Error(command, "unknown permission kind");
      return Step::kDone;
    }
    webView->RaisePermission(kind);
  } else if (name == "reload") {
    session_.Write(Record("page", "reload"));
    webView->BeginNavigation();
  } else if (name == "navigate-page") {
    session_.Write(Record("page", "navigate").Utf8Text("uri", w[0]));
    webView->NavigatePage(Wide(w[0]));
  }
  return Step::kDone;
}

// The parent window may have been destroyed since it was stored, hence IsWindow. Otherwise the
// thread's first top-level window that is no dialog is taken, and null is returned when there is
// none.
HWND ScenarioPlayer::TargetWindow() {
  if (session_.parentWindow != nullptr && IsWindow(session_.parentWindow)) return session_.parentWindow;
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindProgramWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

ScenarioPlayer::Step ScenarioPlayer::WindowAction(const ScenarioCommand& command) {
  HWND window = TargetWindow();
  if (window == nullptr) {
    Error(command, "no window");
    return Step::kDone;
  }
  const std::string& name = command.name;
  Record record("window", name.c_str());
  if (name == "resize") {
    std::uint64_t width = 0, height = 0;
    if (!ParseUnsigned(command.words[0], &width) || !ParseUnsigned(command.words[1], &height)) {
      Error(command, "expected width and height");
      return Step::kDone;
    }
    record.Unsigned("width", width).Unsigned("height", height);
    // Written before the window changes, because SetWindowPos sends its messages during the call
    // and records made by their handlers should follow this one.
    session_.Write(record);
    SetWindowPos(window, nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (name == "maximize" || name == "minimize" || name == "restore") {
    session_.Write(record);
    ShowWindow(window, name == "maximize" ? SW_MAXIMIZE : name == "minimize" ? SW_MINIMIZE : SW_RESTORE);
  } else if (name == "close") {
    session_.Write(record);
    // Posted rather than sent, so Poll can finish before the program handles the close.
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else {
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height; the outer
    // one is in screen coordinates and needs the subtraction.
    record.Number("left", outer.left)
        .Number("top", outer.top)
        .Number("width", outer.right - outer.left)
        .Number("height", outer.bottom - outer.top)
        .Number("clientWidth", client.right)
        .Number("clientHeight", client.bottom)
        .Flag("visible", IsWindowVisible(window) != FALSE)
        .Flag("minimized", IsIconic(window) != FALSE)
        .Flag("maximized", IsZoomed(window) != FALSE);
    session_.Write(record);
  }
  return Step::kDone;
}

}  // namespace vireta::sim
