// Acts on the receiver's windows as a person would, for the end-to-end tests:
//   box [ms]    waits for a message box titled "Vireta", prints the class of its owner on
//               the first line and then its text (UTF-8), and presses its OK button
//   close [ms]  waits for the receiver's main window and closes it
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

HWND WaitFor(const wchar_t* className, const wchar_t* title, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    HWND window = FindWindowW(className, title);
    if (window != nullptr) return window;
    if (GetTickCount64() >= end) return nullptr;
    Sleep(50);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring command = argv[1];
  const DWORD timeoutMs = argc > 2 ? static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) : 20000;
  if (command == L"box") {
    HWND box = WaitFor(L"#32770", L"Vireta", timeoutMs);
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
    HWND window = WaitFor(L"ViretaReceiverWindow", nullptr, timeoutMs);
    if (window == nullptr) return 1;
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
  }
  return 2;
}
