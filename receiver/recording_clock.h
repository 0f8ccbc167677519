#pragma once
// Sample times of a recording: from the tick count, strictly rising from sample to sample.
#include <cstdint>

// One thirtieth of a second in 100-nanosecond units, truncated; every sample gets it.
inline constexpr std::int64_t RecordingSampleDuration = 333333;
static_assert(RecordingSampleDuration == 10000000 / 30);
inline constexpr std::int64_t RecordingUnitsPerMillisecond = 10000;
// `lastSampleTime` before the sink writer has accepted a sample.
inline constexpr std::int64_t NoRecordingSampleTime = -1;

// The time of the next sample: the elapsed time since `startTick` (milliseconds) in
// 100-nanosecond units when it is later than `lastSampleTime`, else `lastSampleTime` + 1.
// The caller moves `lastSampleTime` to the result only when the sink writer accepts the sample.
std::int64_t NextRecordingSampleTime(std::uint64_t startTick, std::uint64_t nowTick, std::int64_t lastSampleTime);
