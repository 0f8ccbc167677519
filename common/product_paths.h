#pragma once
#include <string>

// Where the shared frame buffer lives. Every writer and the reader build the same path.
inline constexpr wchar_t FallbackSharedFrameBufferPath[] = L"C:\\ProgramData\\Vireta\\frame-buffer.bin";
inline constexpr unsigned long ProgramDataBufferChars = 260;

// The path for what reading "ProgramData" into a buffer of 260 wide characters gave:
// `value` and the length that the read returned (0 when missing, 260 or more when too long).
std::wstring SharedFrameBufferPathFor(const wchar_t* value, unsigned long length);

#if defined(_WIN32)
// Reads "ProgramData" from this process's environment and applies the rule above.
std::wstring SharedFrameBufferPath();
#endif
