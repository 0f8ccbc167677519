#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "receiver/recording_clock.h"

namespace {

// One picture handed to the recording: the tick at that moment, whether the sink writer takes
// the sample, and the time it must carry.
struct Picture {
  std::uint64_t tick;
  bool accepted;
  std::int64_t expectedTime;
};

void Record(const char* what, std::uint64_t startTick, const std::vector<Picture>& pictures) {
  std::int64_t lastSampleTime = NoRecordingSampleTime;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const std::int64_t time = NextRecordingSampleTime(startTick, pictures[i].tick, lastSampleTime);
    EXPECT_EQ(pictures[i].expectedTime, time) << what << ", picture " << i;
    if (pictures[i].accepted) lastSampleTime = time;
  }
}

}  // namespace

TEST(RecordingClock, StrictlyRisingSampleTimes) {
  Record("first in the start millisecond", 5000, {{5000, true, 0}, {5033, true, 330000}});
  Record("two in one millisecond", 5000, {{5040, true, 400000}, {5040, true, 400001}, {5040, true, 400002},
                                          {5041, true, 410000}});
  // Elapsed below the last accepted time gets that time + 1; a tick before the start is
  // negative elapsed time, not a wrapped huge one.
  Record("clock step backwards", 5000, {{5100, true, 1000000}, {5090, true, 1000001}, {4990, true, 1000002},
                                        {5101, true, 1010000}});
  Record("tick before the first picture", 5000, {{4999, true, 0}, {4000, true, 1}});
  // A failed write leaves the last accepted time; the next picture is stamped against it.
  Record("after a failed write", 5000, {{5010, true, 100000}, {5010, false, 100001}, {5010, true, 100001},
                                        {5020, false, 200000}, {5015, true, 150000}});
  Record("large tick values", 0xFFFFFFFF00000000ull, {{0xFFFFFFFF00000000ull + 3600000, true, 36000000000}});
}
