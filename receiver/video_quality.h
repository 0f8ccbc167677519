#pragma once
// The two picture sizes that the page can select, their names and the quality file's text.
#include <cstdint>
#include <optional>
#include <string_view>

enum class VideoQuality { Quality720p, Quality1080p };

inline constexpr VideoQuality DefaultVideoQuality = VideoQuality::Quality720p;

struct VideoQualitySize {
  std::uint32_t width;
  std::uint32_t height;
};

constexpr VideoQualitySize VideoQualityFrameSize(VideoQuality quality) {
  return quality == VideoQuality::Quality1080p ? VideoQualitySize{1920, 1080} : VideoQualitySize{1280, 720};
}

// "720p" or "1080p": the name in page messages and log lines.
std::wstring_view VideoQualityName(VideoQuality quality);

// Exactly "1080p" or exactly "720p"; every other value, the empty one included, selects nothing.
std::optional<VideoQuality> ParseVideoQuality(std::wstring_view value);

inline constexpr std::wstring_view QualityMessagePrefix = L"quality:";

// The value of a page message that begins with "quality:", or nothing for any other message.
std::optional<std::wstring_view> QualityMessageValue(std::wstring_view message);

// The bytes of "video-quality.txt": "1080p" (5 bytes) when the name is exactly "1080p",
// otherwise "720p" (4 bytes); no terminator, no line end.
std::string_view VideoQualityFileText(std::wstring_view name);
