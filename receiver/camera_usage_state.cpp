/*
 * Turns frame-request signals into start and stop changes for the virtual camera's consumer, and
 * each change into a text and an optional page message. The caller keeps the tick and the active
 * flag between polls.
 */
#include "receiver/camera_usage_state.h"

#include "receiver/page_reply_json.h"

CameraUsageChange PollCameraUsage(bool signalled, std::uint64_t now, std::uint64_t* lastUsageSignalTick,
                                  bool* consumerActive) {
  if (signalled) {
    *lastUsageSignalTick = now;
    // Further signals only refresh the tick, so the idle time runs from the latest one.
    if (*consumerActive) return CameraUsageChange::None;
    *consumerActive = true;
    return CameraUsageChange::Started;
  }
  if (!*consumerActive || *lastUsageSignalTick == 0) return CameraUsageChange::None;
  // A gap exactly equal to the limit already counts as stopped.
  if (now - *lastUsageSignalTick < CameraUsageIdleLimitMs) return CameraUsageChange::None;
  *consumerActive = false;
  return CameraUsageChange::Stopped;
}

CameraUsageReport DescribeCameraUsageChange(CameraUsageChange change, bool pageCanReceive) {
  switch (change) {
    case CameraUsageChange::Started:
      return {L"Virtual camera consumer started requesting frames",
              pageCanReceive ? CameraUsageMessage(true) : nullptr};
    case CameraUsageChange::Stopped:
      return {L"Virtual camera consumer stopped requesting frames",
              pageCanReceive ? CameraUsageMessage(false) : nullptr};
    case CameraUsageChange::None:
      break;
  }
  return {nullptr, nullptr};
}
