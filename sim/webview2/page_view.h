#pragma once
// Browser mode: what the real page looks like, shown in a child window over the controller's
// bounds, from the pictures (JPEG) that the bridge takes of the page now and then. Lets a
// screenshot of the program's window show its page. Caller's thread only.
#include <windows.h>

#include <string_view>
#include <vector>

namespace vireta::sim {

class PageView {
 public:
  PageView() = default;
  ~PageView();
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  void SetBounds(HWND parent, const RECT& bounds);
  // Decodes the picture and shows it; a picture that does not decode changes nothing.
  HRESULT Show(std::string_view jpeg);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HWND window);

  HWND parent_ = nullptr;
  RECT bounds_{};
  HWND window_ = nullptr;
  std::vector<BYTE> pixels_;  // 32-bit BGR rows, top-down
  UINT width_ = 0;
  UINT height_ = 0;
};

}  // namespace vireta::sim
