#pragma once
#include <cstddef>
#include <cstdint>

// FNV-1a over every 257th byte of a frame: enough to see a moving picture change, cheap
// enough to run on every captured frame.
inline constexpr std::uint64_t FrameHashOffsetBasis = 0xCBF29CE484222325ull;
inline constexpr std::uint64_t FrameHashPrime = 0x100000001B3ull;
inline constexpr std::size_t FrameHashStep = 257;

constexpr std::uint64_t HashFrameSample(const std::uint8_t* data, std::size_t length) {
  std::uint64_t hash = FrameHashOffsetBasis;
  for (std::size_t offset = 0; offset < length; offset += FrameHashStep) {
    hash = (hash ^ data[offset]) * FrameHashPrime;
  }
  return hash;
}
