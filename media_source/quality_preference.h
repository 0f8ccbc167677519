#pragma once
// The quality setting's rules, apart from the file access: which path to read and what its
// first bytes mean.
#include <cstddef>
#include <cstdint>

namespace vireta {

inline constexpr std::size_t QualityFileReadBytes = 15;

inline constexpr wchar_t QualityFileTail[] = L"\\Vireta\\video-quality.txt";
// Room for the longest path: 259 characters of "ProgramData", the tail and its terminator.
inline constexpr std::size_t QualityFilePathChars = 259 + sizeof(QualityFileTail) / sizeof(wchar_t);

// The quality file for what reading "ProgramData" into 260 wide characters gave (`length` 0
// when missing, 260 or more when too long), written into a fixed buffer so that the stream's
// initialisation allocates nothing for it; false when there is no path, as there is no fallback.
bool QualityFilePathFor(const wchar_t* value, unsigned long length, wchar_t (&path)[QualityFilePathChars]);

// True exactly when the read delivered at least five bytes and they are "1080p".
bool QualityContentPrefers1080p(const std::uint8_t* bytes, std::size_t count);

}  // namespace vireta
