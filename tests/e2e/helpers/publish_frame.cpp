// Test helper: publishes a fixed 1280x720 picture into the shared frame buffer once, or
// every 50 ms until a given file exists (at most 30 s), so that a camera client sees it fresh.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <vector>

#include "frame_buffer/shared_frame_writer.h"

namespace {

// Byte (row, column) of the picture, both planes alike: (row + 3 * column) mod 256.
std::vector<std::uint8_t> TestPicture() {
  std::vector<std::uint8_t> picture(1280 * 720 * 3 / 2);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    picture[i] = static_cast<std::uint8_t>(i / 1280 + 3 * (i % 1280));
  }
  return picture;
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const wchar_t* until = argc == 3 && lstrcmpW(argv[1], L"--until") == 0 ? argv[2] : nullptr;

  const std::vector<std::uint8_t> picture = TestPicture();
  SharedFrameWriter writer;
  const ULONGLONG end = GetTickCount64() + 30000;
  bool first = true;
  do {
    const HRESULT hr = writer.Publish(picture.data(), static_cast<std::uint32_t>(picture.size()), 1280, 720);
    if (FAILED(hr)) {
      std::fprintf(stderr, "Publish failed (HRESULT 0x%08lX)\n", static_cast<unsigned long>(hr));
      LocalFree(argv);
      return 1;
    }
    if (first) {
      std::printf("published\n");
      std::fflush(stdout);
      first = false;
    }
    if (until == nullptr || GetFileAttributesW(until) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(50);
  } while (GetTickCount64() < end);
  LocalFree(argv);
  return 0;
}
