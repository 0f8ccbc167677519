#pragma once
// The arithmetic and decisions of the named window layouts, apart from the window calls.
#include <optional>
#include <string_view>

// A named client-area size, in the window's (logical) pixels.
struct WindowLayout {
  std::wstring_view name;
  int clientWidth;
  int clientHeight;
};

// "landscape", "portrait" or "setup", compared exactly; anything else has no layout.
std::optional<WindowLayout> FindWindowLayout(std::wstring_view name);

inline constexpr wchar_t InitialWindowLayoutName[] = L"setup";

enum class WindowLayoutDecision {
  Ignore,           // no window, minimised, or the layout is already applied
  RecordMaximized,  // remember the name, keep the maximised window as it is
  Resize,
};

// The maximised test comes before the name comparison, so a maximised window always records.
WindowLayoutDecision DecideWindowLayout(bool hasWindow, bool minimized, bool maximized,
                                        std::wstring_view currentName, std::wstring_view requestedName);

// Screen rectangle, right and bottom exclusive (as RECT).
struct LayoutRect {
  int left;
  int top;
  int right;
  int bottom;
};

struct WindowPlacement {
  int x;
  int y;
  int width;
  int height;
};

// Where the window goes for an outer (frame included) size: clipped to the work area, centred
// on the old window and then kept wholly on the work area.
WindowPlacement PlaceWindowLayout(const LayoutRect& oldWindow, int frameWidth, int frameHeight,
                                  const LayoutRect& workArea);
