#include "receiver/recording_clock.h"

std::int64_t NextRecordingSampleTime(std::uint64_t startTick, std::uint64_t nowTick, std::int64_t lastSampleTime) {
  // Unsigned, so a tick below the start wraps to the negative elapsed time instead of overflowing.
  const auto elapsed = static_cast<std::int64_t>((nowTick - startTick) * static_cast<std::uint64_t>(RecordingUnitsPerMillisecond));
  return elapsed > lastSampleTime ? elapsed : lastSampleTime + 1;
}
