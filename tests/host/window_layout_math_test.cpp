/*
 * Checks the arithmetic behind the receiver's window layouts without opening a window. A layout
 * name gives a client size, a decision function says whether to ignore, record or resize, and the
 * placement function turns the old window, the new outer size and the work area into a position.
 * The tables fix the order of the decisions and the integer rounding, since both change results
 * only in corner cases.
 */
#include <gtest/gtest.h>

#include "receiver/window_layout_math.h"

TEST(WindowLayoutMath, NamedLayouts) {
  struct Case {
    const wchar_t* name;
    bool found;
    int width;
    int height;
  } cases[] = {
      {L"landscape", true, 960, 540}, {L"portrait", true, 450, 800}, {L"setup", true, 760, 520},
      {L"Portrait", false, 0, 0},     {L"", false, 0, 0},            {L"landscape ", false, 0, 0},
      {L"setu", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<WindowLayout> layout = FindWindowLayout(c.name);
    ASSERT_EQ(c.found, layout.has_value()) << c.name;
    // The sizes of an unknown name are placeholders; reading the empty optional would be
    // undefined.
    if (!layout) continue;
    EXPECT_EQ(c.name, layout->name);
    EXPECT_EQ(c.width, layout->clientWidth);
    EXPECT_EQ(c.height, layout->clientHeight);
  }
}

TEST(WindowLayoutMath, DecisionOrder) {
  using enum WindowLayoutDecision;
  struct Case {
    bool hasWindow, minimized, maximized;
    const wchar_t* current;
    const wchar_t* requested;
    WindowLayoutDecision expected;
  } cases[] = {
      {false, false, false, L"setup", L"portrait", Ignore},
      {true, true, false, L"setup", L"portrait", Ignore},
      {true, true, true, L"setup", L"portrait", Ignore},  // minimised wins over maximised
      {true, false, true, L"setup", L"landscape", RecordMaximized},
      {true, false, true, L"landscape", L"landscape", RecordMaximized},  // before the name test
      {true, false, false, L"setup", L"setup", Ignore},
      {true, false, false, L"setup", L"portrait", Resize},
      {true, false, false, L"portrait", L"Portrait", Resize},  // case-sensitive
  };
  for (const Case& c : cases) {
    // The checks run in the order no window, minimised, maximised, same name. A maximised window
    // therefore records even an unchanged layout, while a normal one with an unchanged name is
    // left alone.
    EXPECT_EQ(c.expected, DecideWindowLayout(c.hasWindow, c.minimized, c.maximized, c.current, c.requested))
        << c.current << " -> " << c.requested;
  }
}

TEST(WindowLayoutMath, PlacementKeepsCentreAndStaysOnWorkArea) {
  struct Case {
    const char* what;
    // The rectangles hold left, top, right and bottom, so {100, 100, 861, 620} is 761 wide and 520
    // high. The expected placement holds x, y, width and height instead.
    LayoutRect oldWindow;
    int frameWidth, frameHeight;
    LayoutRect workArea;
    WindowPlacement expected;
  } cases[] = {
      // 761 / 2 - 467 / 2 = 380 - 233; 520 / 2 - 301 / 2 = 260 - 150.
      {"odd sizes", {100, 100, 861, 620}, 467, 301, {0, 0, 1920, 1040}, {247, 210, 467, 301}},
      // Halved one by one: 380 - 233, where (760 - 467) / 2 would give 146.
      {"even old, odd new", {100, 100, 860, 620}, 467, 301, {0, 0, 1920, 1040}, {247, 210, 467, 301}},
      {"portrait on 1080 rows", {580, 280, 1340, 800}, 466, 839, {0, 0, 1920, 1080}, {727, 121, 466, 839}},
      // Outer height cut to 768 and the top put on the work area's top.
      {"portrait on 768 rows", {303, 200, 1063, 720}, 466, 839, {0, 0, 1366, 768}, {450, 0, 466, 768}},
      // Grows around its centre to x 1042 .. 2018, then pushed left to end at 1920.
      {"near the right edge", {1150, 300, 1910, 820}, 976, 579, {0, 0, 1920, 1040}, {944, 271, 976, 579}},
      {"off the top left", {-100, -30, 660, 490}, 976, 579, {0, 0, 1920, 1040}, {0, 0, 976, 579}},
      {"bottom edge", {400, 700, 1160, 1040}, 466, 839, {0, 0, 1920, 1040}, {547, 201, 466, 839}},
      // A second monitor left of the primary, work area smaller than the frame both ways.
      {"larger than the work area", {-1500, 100, -740, 620}, 1300, 900, {-1280, 0, 0, 720},
       {-1280, 0, 1280, 720}},
  };
  for (const Case& c : cases) {
    // The size is first limited to the work area, then centred on the old window, then pushed
    // inside. For "bottom edge" the centre is at y 700 + 170 = 870 and the top at 870 - 419 = 451;
    // that would end at 1290, so the top moves up to 1040 - 839 = 201.
    const WindowPlacement p = PlaceWindowLayout(c.oldWindow, c.frameWidth, c.frameHeight, c.workArea);
    EXPECT_EQ(c.expected.x, p.x) << c.what;
    EXPECT_EQ(c.expected.y, p.y) << c.what;
    EXPECT_EQ(c.expected.width, p.width) << c.what;
    EXPECT_EQ(c.expected.height, p.height) << c.what;
  }
}
