#pragma once
// The quality setting's rules, apart from the file access: which path to read and what its
// first bytes mean.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vireta {

inline constexpr std::size_t QualityFileReadBytes = 15;

// The quality file for what reading "ProgramData" into 260 wide characters gave (`length` 0
// when missing, 260 or more when too long); empty when there is no path, as there is no fallback.
std::wstring QualityFilePathFor(const wchar_t* value, unsigned long length);

// True exactly when the read delivered at least five bytes and they are "1080p".
bool QualityContentPrefers1080p(const std::uint8_t* bytes, std::size_t count);

}  // namespace vireta
