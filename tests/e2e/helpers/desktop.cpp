// Acts on the receiver's windows as a person would, for the end-to-end tests:
//   box PID [ms]    waits for a message box titled "Vireta" of process PID, prints the class
//                   of its owner on the first line and then its text (UTF-8), and presses OK
//   close PID [ms]  waits for the receiver's main window of process PID and closes it
//   kill PID        ends process PID at once (a test that failed leaves no receiver behind)
//   logoff PID [ms] what a log-off does to the receiver's main window: WM_QUERYENDSESSION, then
//                   WM_ENDSESSION(TRUE) with ENDSESSION_LOGOFF, then the process is ended
//                   (exit code 99) without its teardown; prints the query's answer
//   hold NAME   creates a mutex of that name (taking the name from any other kind of
//               object), prints "held" and keeps it until standard input closes
// Exit code 0 when done, 1 when nothing appeared in time (default 20000 ms).
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring WindowText(HWND window) {
  wchar_t buffer[1024] = {};
  SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  if (window != nullptr) GetClassNameW(window, name, 256);
  return name;
}

BOOL CALLBACK FindText(HWND child, LPARAM found) {
  if (ClassOf(child) == L"Static" && !WindowText(child).empty()) {
    *reinterpret_cast<std::wstring*>(found) = WindowText(child);
    return FALSE;
  }
  return TRUE;
}

struct Search {
  DWORD processId;
  const wchar_t* className;
  const wchar_t* title;
  HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || ClassOf(window) != search->className) return TRUE;
  if (search->title != nullptr && WindowText(window) != search->title) return TRUE;
  search->found = window;
  return FALSE;
}

HWND WaitFor(DWORD processId, const wchar_t* className, const wchar_t* title, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    Search search{processId, className, title, nullptr};
    EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    if (GetTickCount64() >= end) return nullptr;
    Sleep(50);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring command = argv[1];
  if (argc < 3) return 2;
  const DWORD processId = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
  const DWORD timeoutMs = argc > 3 ? static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)) : 20000;
  if (command == L"box") {
    HWND box = WaitFor(processId, L"#32770", L"Vireta", timeoutMs);
    if (box == nullptr) return 1;
    Sleep(100);  // let the box finish building its controls
    std::wstring text;
    EnumChildWindows(box, FindText, reinterpret_cast<LPARAM>(&text));
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string out = Utf8(ClassOf(GetWindow(box, GW_OWNER)) + L"\n" + text);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    HWND ok = GetDlgItem(box, IDOK);
    if (ok != nullptr) {
      SendMessageW(ok, BM_CLICK, 0, 0);
    } else {
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    return 0;
  }
  if (command == L"close") {
    HWND window = WaitFor(processId, L"ViretaReceiverWindow", nullptr, timeoutMs);
    if (window == nullptr) return 1;
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
  }
  if (command == L"logoff") {
    HWND window = WaitFor(processId, L"ViretaReceiverWindow", nullptr, timeoutMs);
    if (window == nullptr) return 1;
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
    if (process == nullptr) return 1;
    const LRESULT answer = SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    std::printf("%lld\n", static_cast<long long>(answer));
    std::fflush(stdout);
    SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    const BOOL ended = TerminateProcess(process, 99);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
    return ended ? 0 : 1;
  }
  if (command == L"kill") {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    if (process == nullptr) return 1;
    const BOOL ended = TerminateProcess(process, 99);
    CloseHandle(process);
    return ended ? 0 : 1;
  }
  if (command == L"hold") {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, argv[2]);
    if (mutex == nullptr) return 1;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    CloseHandle(mutex);
    return 0;
  }
  return 2;
}
