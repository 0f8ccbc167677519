/*
 * Two stateless rules without system calls: one builds a path, the other tests leading bytes.
 */
#include "media_source/quality_preference.h"

#include <cstring>

namespace vireta {

std::wstring QualityFilePathFor(const wchar_t* value, unsigned long length) {
  if (value == nullptr || length == 0 || length >= 260) {
    return std::wstring();
  }
  return std::wstring(value, length) + L"\\Vireta\\video-quality.txt";
}

bool QualityContentPrefers1080p(const std::uint8_t* bytes, std::size_t count) {
  // Only the prefix counts, so "1080p" followed by a line break passes.
  return bytes != nullptr && count >= 5 && std::memcmp(bytes, "1080p", 5) == 0;
}

}  // namespace vireta
