#pragma once
#include <cstdint>

// The picture that the "publish" command sends: a 1280x720 NV12 frame with grey bands at the
// top and bottom, a horizontal ramp and a bright bar that moves 12 columns per frame.
inline constexpr std::uint32_t PublisherWidth = 1280;
inline constexpr std::uint32_t PublisherHeight = 720;
inline constexpr std::uint32_t PublisherFrameBytes = PublisherWidth * PublisherHeight * 3 / 2;  // 1,382,400
inline constexpr std::uint32_t PublisherFrameCount = 300;
inline constexpr std::uint32_t PublisherBarStep = 12;
inline constexpr std::uint32_t PublisherBarWidth = 140;
inline constexpr std::uint32_t PublisherBandRows = 24;
inline constexpr std::uint8_t PublisherBandLuma = 200;
inline constexpr std::uint8_t PublisherBarLuma = 224;
inline constexpr std::uint8_t PublisherChromaU = 90;
inline constexpr std::uint8_t PublisherChromaV = 220;

// First column of the bar in frame `frameIndex`.
constexpr std::uint32_t PublisherBarColumn(std::uint32_t frameIndex) {
  return (PublisherBarStep * frameIndex) % PublisherWidth;
}

// Writes every byte of frame `frameIndex` into `frame` (PublisherFrameBytes, stride 1280).
void FillPublisherFrame(std::uint8_t* frame, std::uint32_t frameIndex);
