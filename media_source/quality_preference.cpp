#include "media_source/quality_preference.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vireta {

bool QualityFilePathFor(const wchar_t* value, unsigned long length, wchar_t (&path)[QualityFilePathChars]) {
  if (value == nullptr || length == 0 || length >= 260) {
    return false;
  }
  std::copy(std::begin(QualityFileTail), std::end(QualityFileTail), std::copy(value, value + length, path));
  return true;
}

bool QualityContentPrefers1080p(const std::uint8_t* bytes, std::size_t count) {
  // Only the prefix counts, so "1080p" followed by a line break passes.
  return bytes != nullptr && count >= 5 && std::memcmp(bytes, "1080p", 5) == 0;
}

}  // namespace vireta
