#pragma once
#include <windows.h>
#include <mfidl.h>

#include <cstdint>
#include <vector>

// What the read loop saw.
struct CapturedFrames {
  std::uint32_t frames = 0;  // samples that were hashed
  std::uint32_t reads = 0;   // successful read calls, with or without a sample
  std::uint64_t firstHash = 0;
  std::uint64_t lastHash = 0;
  std::vector<std::uint8_t> luma;  // the first width x height bytes of the last frame that had them
};

inline constexpr std::uint32_t CaptureFrameCount = 12;
inline constexpr std::uint32_t CaptureReadLimit = 60;

// Reads up to 12 frames of the NV12 type of exactly width x height from `source` through a
// synchronous source reader (up to 60 reads), hashing each. Keeps the luma of the last frame
// when `keepLuma` is set. The source is not shut down here.
HRESULT ReadCaptureFrames(IMFMediaSource* source, std::uint32_t width, std::uint32_t height, bool keepLuma,
                          CapturedFrames* captured);

// Prints the result lines of a finished read loop, checks that the picture changed and, for
// a snapshot, writes the BMP.
HRESULT ReportCapturedFrames(const CapturedFrames& captured, bool snapshot, std::uint32_t width,
                             std::uint32_t height);

// The "capture", "capture1080" and "snapshot" commands: the virtual camera read back
// through the camera stack as an ordinary client.
HRESULT RunCaptureTest(bool snapshot, std::uint32_t width, std::uint32_t height);
