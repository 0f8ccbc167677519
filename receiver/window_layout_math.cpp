/*
 * Picks a named client size, decides whether a request for it changes the window, and computes the
 * resulting outer rectangle. It makes no window calls and keeps no state, so the caller supplies
 * the current window and work area.
 */
#include "receiver/window_layout_math.h"

#include <algorithm>

namespace {

constexpr WindowLayout Layouts[] = {
    {L"landscape", 960, 540},
    {L"portrait", 450, 800},
    {L"setup", 760, 520},
};

// Upper bound first, lower bound last: the lower bound wins when the range is empty.
int KeepInside(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

std::optional<WindowLayout> FindWindowLayout(std::wstring_view name) {
  for (const WindowLayout& layout : Layouts) {
    if (layout.name == name) return layout;
  }
  return std::nullopt;
}

WindowLayoutDecision DecideWindowLayout(bool hasWindow, bool minimized, bool maximized,
                                        std::wstring_view currentName, std::wstring_view requestedName) {
  if (!hasWindow || minimized) return WindowLayoutDecision::Ignore;
  if (maximized) return WindowLayoutDecision::RecordMaximized;
  if (currentName == requestedName) return WindowLayoutDecision::Ignore;
  return WindowLayoutDecision::Resize;
}

WindowPlacement PlaceWindowLayout(const LayoutRect& oldWindow, int frameWidth, int frameHeight,
                                  const LayoutRect& workArea) {
  // Clipping to the work area first keeps the range given to KeepInside from being empty.
  const int width = std::min(frameWidth, workArea.right - workArea.left);
  const int height = std::min(frameHeight, workArea.bottom - workArea.top);
  const int oldWidth = oldWindow.right - oldWindow.left;
  const int oldHeight = oldWindow.bottom - oldWindow.top;
  // Each half truncates toward zero on its own, as the odd-size case relies on.
  const int x = oldWindow.left + (oldWidth / 2 - width / 2);
  // For example, an old height of 6 and a new one of 3 give 3 - 1 = 2, while halving the
  // difference would give 1.
  const int y = oldWindow.top + (oldHeight / 2 - height / 2);
  // With a work area from 0 to 1920 and a width of 960, x may run from 0 to 960, so -50 becomes 0.
  return {KeepInside(x, workArea.left, workArea.right - width),
          KeepInside(y, workArea.top, workArea.bottom - height), width, height};
}
