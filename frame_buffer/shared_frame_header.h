#pragma once
#include <cstddef>
#include <cstdint>

// Layout of the shared frame buffer file: a 64-byte header and two NV12 slots.
struct SharedFrameHeader {
  std::uint32_t magic;
  std::uint32_t version;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t stride;
  std::uint32_t frameBytes;
  std::uint64_t sequence;     // odd while a publish is in progress
  std::uint32_t activeSlot;   // slot holding the newest complete frame
  std::uint32_t padding;
  std::uint64_t timestampMs;  // tick count at the end of the newest publish; 0 = none
  std::uint8_t reserved[16];
};

static_assert(sizeof(SharedFrameHeader) == 64);
static_assert(offsetof(SharedFrameHeader, magic) == 0);
static_assert(offsetof(SharedFrameHeader, version) == 4);
static_assert(offsetof(SharedFrameHeader, width) == 8);
static_assert(offsetof(SharedFrameHeader, height) == 12);
static_assert(offsetof(SharedFrameHeader, stride) == 16);
static_assert(offsetof(SharedFrameHeader, frameBytes) == 20);
static_assert(offsetof(SharedFrameHeader, sequence) == 24);
static_assert(offsetof(SharedFrameHeader, activeSlot) == 32);
static_assert(offsetof(SharedFrameHeader, padding) == 36);
static_assert(offsetof(SharedFrameHeader, timestampMs) == 40);
static_assert(offsetof(SharedFrameHeader, reserved) == 48);

inline constexpr std::uint32_t SharedFrameMagic = 0x41545256;  // "VRTA" read little-endian
inline constexpr std::uint32_t SharedFrameVersion = 2;
inline constexpr std::uint32_t SharedFrameSlotBytes = 1920 * 1080 * 3 / 2;  // 3,110,400
inline constexpr std::uint32_t SharedFrameHeaderBytes = sizeof(SharedFrameHeader);
inline constexpr std::uint32_t SharedFrameFileBytes = SharedFrameHeaderBytes + 2 * SharedFrameSlotBytes;
inline constexpr std::uint64_t SharedFrameFreshnessMs = 2000;

static_assert(SharedFrameFileBytes == 6220864);

// The only two picture sizes that cross deliverables.
constexpr bool IsSharedFrameSize(std::uint32_t width, std::uint32_t height) {
  return (width == 1280 && height == 720) || (width == 1920 && height == 1080);
}

constexpr std::uint32_t Nv12FrameBytes(std::uint32_t width, std::uint32_t height) {
  return width * height * 3 / 2;  // 32-bit unsigned on purpose: the header stores it so
}
