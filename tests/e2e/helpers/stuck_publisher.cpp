// Test helper: a writer that stops inside a publish (in its time stamp, after the copy), so
// that it holds the writers' lock with the counter odd.
// Usage: vireta_e2e_stuck_publisher <ProgramData folder>; prints "inside publish" once there.
// A line on standard input resumes it: the publish completes, it prints "published" and keeps
// the file open until standard input ends. Standard input ending while it is stopped ends the
// process there, as a kill would.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "frame_buffer/shared_frame_writer.h"

namespace {

std::uint64_t StopInsidePublish() {
  std::printf("inside publish\n");
  std::fflush(stdout);
  char line[64];
  if (std::fgets(line, sizeof(line), stdin) == nullptr) {
    TerminateProcess(GetCurrentProcess(), 1);
  }
  return GetTickCount64();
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
  writer.SetTickSourceForTesting(&StopInsidePublish);
  const HRESULT hr = writer.Publish(picture.data(), static_cast<std::uint32_t>(picture.size()), 1280, 720);
  std::printf("published (HRESULT 0x%08lX)\n", static_cast<unsigned long>(hr));
  std::fflush(stdout);
  while (std::fgetc(stdin) != EOF) {
  }
  return SUCCEEDED(hr) ? 0 : 1;
}
