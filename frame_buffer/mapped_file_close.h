#pragma once
#include <windows.h>

// The Close of both sides of the shared frame buffer: unmap the view, then close the mapping
// and the file; each step only when it is open. Results are ignored.
template <typename Byte>
void CloseMappedFile(HANDLE& file, HANDLE& mapping, Byte*& view) {
  if (view != nullptr) {
    UnmapViewOfFile(view);
    view = nullptr;
  }
  if (mapping != nullptr) {
    CloseHandle(mapping);
    mapping = nullptr;
  }
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
  }
}
