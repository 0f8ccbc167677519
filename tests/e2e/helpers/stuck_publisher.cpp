// Test helper: a writer that stops for good inside a publish (in its time stamp, after the
// copy), so that it holds the writers' lock with the counter odd until it is killed.
// Usage: vireta_e2e_stuck_publisher <ProgramData folder>; prints "inside publish" once there.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "frame_buffer/shared_frame_writer.h"

namespace {

std::uint64_t StopForGood() {
  std::printf("inside publish\n");
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vireta_e2e_stuck_publisher <ProgramData folder>\n");
    return 2;
  }
  SetEnvironmentVariableW(L"ProgramData", argv[1]);
  const std::vector<std::uint8_t> picture(1280 * 720 * 3 / 2, 0x33);
  SharedFrameWriter writer;
  writer.SetTickSourceForTesting(&StopForGood);
  const HRESULT hr = writer.Publish(picture.data(), static_cast<std::uint32_t>(picture.size()), 1280, 720);
  std::fprintf(stderr, "Publish returned (HRESULT 0x%08lX)\n", static_cast<unsigned long>(hr));
  return 1;
}
