#pragma once
// Whether a camera consumer is pulling frames, decided once per poll from the usage event.
#include <cstdint>

// The media source sets the event at least once in every 4000 ms while it hands out samples.
inline constexpr std::uint64_t CameraUsageIdleLimitMs = 4000;

enum class CameraUsageChange { None, Started, Stopped };

// One poll: `signalled` is what the zero-timeout wait found (a failed wait counts as not
// signalled), `now` the tick count in milliseconds. Updates the two members it is given;
// a `lastUsageSignalTick` of 0 means never.
CameraUsageChange PollCameraUsage(bool signalled, std::uint64_t now, std::uint64_t* lastUsageSignalTick,
                                  bool* consumerActive);

// What a poll's change turns into: a log line (null for none) and the page message (null when
// nothing is to be posted; only a ready page with a browser hears about changes).
struct CameraUsageReport {
  const wchar_t* logLine;
  const wchar_t* pageMessage;
};

CameraUsageReport DescribeCameraUsageChange(CameraUsageChange change, bool pageCanReceive);
