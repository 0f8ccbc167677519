/*
 * Replays tables of timed polls through PollCameraUsage and checks the change it returns and the
 * two variables it updates through pointers. Those variables carry over from one poll to the next,
 * so the rows of a table form one timeline and their order matters. A second test feeds each
 * change to DescribeCameraUsageChange and checks which log line and page message come out, with
 * and without a page that can receive them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "receiver/camera_usage_state.h"
#include "receiver/page_reply_json.h"

namespace {

// One poll: the first two fields are the inputs, the last two what must hold after it. Times are
// in milliseconds.
struct Tick {
  bool signalled;
  std::uint64_t now;
  CameraUsageChange change;
  bool activeAfter;
};

// Starts each table inactive with a last signal tick of 0. The table's name and the row index go
// into each failure message, since all tables share these three checks.
void RunTicks(const char* what, const std::vector<Tick>& ticks) {
  std::uint64_t lastUsageSignalTick = 0;
  bool consumerActive = false;
  std::uint64_t expectedLast = 0;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const Tick& t = ticks[i];
    EXPECT_EQ(t.change, PollCameraUsage(t.signalled, t.now, &lastUsageSignalTick, &consumerActive))
        << what << ", tick " << i;
    EXPECT_EQ(t.activeAfter, consumerActive) << what << ", tick " << i;
    // Only a signalled poll may move the stored tick. An unsignalled one, even one that reports
    // Stopped, must leave it alone.
    if (t.signalled) expectedLast = t.now;
    EXPECT_EQ(expectedLast, lastUsageSignalTick) << what << ", tick " << i;
  }
}

}  // namespace

TEST(CameraUsageState, PollTable) {
  using enum CameraUsageChange;
  RunTicks("idle without signals", {{false, 1000, None, false}, {false, 9000, None, false}});
  // The limit is inclusive: 13999 - 10000 = 3999 keeps the camera active, 14000 - 10000 = 4000
  // stops it. The row at 20000 shows that Stopped is reported once, not again on later idle polls.
  RunTicks("exactly 4000 ms stops", {{true, 10000, Started, true},
                                      {false, 11000, None, true},
                                      {false, 13999, None, true},
                                      {false, 14000, Stopped, false},
                                      {false, 20000, None, false}});
  RunTicks("3999 ms does not", {{true, 10000, Started, true}, {false, 13999, None, true}});
  // Signals while active only move the tick; the idle limit counts from the newest one.
  RunTicks("signals while active", {{true, 5000, Started, true},
                                     {true, 6000, None, true},
                                     {true, 7000, None, true},
                                     {false, 10999, None, true},
                                     {false, 11000, Stopped, false},
                                     {true, 12000, Started, true}});
  // With 1000 ms ticks the stop comes at the fourth unsignalled tick, or the fifth when late.
  RunTicks("late ticks", {{true, 1000, Started, true},
                          {false, 2001, None, true},
                          {false, 3002, None, true},
                          {false, 4003, None, true},
                          {false, 4999, None, true},
                          {false, 6004, Stopped, false}});
}

TEST(CameraUsageState, ReportOfEachChange) {
  struct Case {
    CameraUsageChange change;
    bool pageCanReceive;
    const wchar_t* logLine;
    const wchar_t* pageMessage;
  } cases[] = {
      {CameraUsageChange::None, true, nullptr, nullptr},
      {CameraUsageChange::Started, true, L"Virtual camera consumer started requesting frames",
       CameraUsageActiveMessage},
      {CameraUsageChange::Started, false, L"Virtual camera consumer started requesting frames", nullptr},
      {CameraUsageChange::Stopped, true, L"Virtual camera consumer stopped requesting frames",
       CameraUsageInactiveMessage},
      {CameraUsageChange::Stopped, false, L"Virtual camera consumer stopped requesting frames", nullptr},
  };
  for (const Case& c : cases) {
    const CameraUsageReport report = DescribeCameraUsageChange(c.change, c.pageCanReceive);
    if (c.logLine == nullptr) {
      EXPECT_EQ(nullptr, report.logLine);
    } else {
      EXPECT_STREQ(c.logLine, report.logLine);
    }
    // Compares addresses, not text, so the report has to hand back the very message constants. The
    // log line above is compared by its characters.
    EXPECT_EQ(c.pageMessage, report.pageMessage);
  }
}
