#include "common/product_paths.h"

#if defined(_WIN32)
#include <windows.h>
#endif

std::wstring SharedFrameBufferPathFor(const wchar_t* value, unsigned long length) {
  if (value == nullptr || length == 0 || length >= ProgramDataBufferChars) {
    return FallbackSharedFrameBufferPath;
  }
  // The value is used as it stands: no separator is added or removed.
  return std::wstring(value, length) + L"\\Vireta\\frame-buffer.bin";
}

#if defined(_WIN32)
std::wstring SharedFrameBufferPath() {
  wchar_t buffer[ProgramDataBufferChars];
  const DWORD length = GetEnvironmentVariableW(L"ProgramData", buffer, ProgramDataBufferChars);
  return SharedFrameBufferPathFor(buffer, length);
}
#endif
