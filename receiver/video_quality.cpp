/*
 * Maps picture qualities to and from their names by exact, case-sensitive comparison.
 */
#include "receiver/video_quality.h"

std::wstring_view VideoQualityName(VideoQuality quality) {
  return quality == VideoQuality::Quality1080p ? L"1080p" : L"720p";
}

std::optional<VideoQuality> ParseVideoQuality(std::wstring_view value) {
  if (value == L"1080p") return VideoQuality::Quality1080p;
  if (value == L"720p") return VideoQuality::Quality720p;
  return std::nullopt;
}

std::optional<std::wstring_view> QualityMessageValue(std::wstring_view message) {
  if (!message.starts_with(QualityMessagePrefix)) return std::nullopt;
  // The result points into the message, which must outlive it. A bare "quality:" gives an empty
  // value, not nullopt, and ParseVideoQuality then rejects it.
  return message.substr(QualityMessagePrefix.size());
}

std::string_view VideoQualityFileText(std::wstring_view name) {
  return name == L"1080p" ? std::string_view("1080p") : std::string_view("720p");
}
