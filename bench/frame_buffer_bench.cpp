// One 1920x1080 publish into a mapped file against a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/memcpy_ratio.h"
#include "frame_buffer/shared_frame_protocol.h"

namespace {

// Milliseconds, the unit of the frame's timestamp and of its 2000 ms freshness limit. The publish
// calls this once per frame, so the clock read is part of the measured time.
std::uint64_t SteadyTick() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// Owns one mapping of a full-size frame buffer file for the length of a benchmark; any failed step
// aborts, so a benchmark never runs on a null view.
struct MappedFile {
  std::uint8_t* view = nullptr;
  MappedFile() {
    char name[] = "/tmp/vireta-bench-XXXXXX";
    const int fd = mkstemp(name);
    // The file lives on without a name until its last descriptor and mapping are gone, so nothing
    // stays behind in /tmp, even after an abort.
    unlink(name);
    if (fd < 0 || ftruncate(fd, SharedFrameFileBytes) != 0) std::abort();
    view = static_cast<std::uint8_t*>(mmap(nullptr, SharedFrameFileBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    // The mapping holds its own reference to the file.
    close(fd);
    if (view == MAP_FAILED) std::abort();
    // Zeroing both slots also touches their pages, which keeps the first page faults out of the
    // timed loops.
    ResetSharedFrameBuffer(view);
  }
  ~MappedFile() { munmap(view, SharedFrameFileBytes); }
};

constexpr std::uint32_t kBytes = 1920 * 1080 * 3 / 2;

void BM_Memcpy1080p(benchmark::State& state) {
  std::vector<std::uint8_t> source(kBytes, 7);
  MappedFile file;
  // Alternate destinations as the publish alternates slots.
  std::uint8_t* slots[2] = {file.view + 64, file.view + 64 + SharedFrameSlotBytes};
  int next = 0;
  for (auto _ : state) {
    std::memcpy(slots[next], source.data(), kBytes);
    next ^= 1;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Publish1080p(benchmark::State& state) {
  std::vector<std::uint8_t> source(kBytes, 7);
  MappedFile file;
  for (auto _ : state) {
    // The publish does not check its arguments: kBytes must be exactly 1920 * 1080 * 3 / 2 =
    // 3,110,400.
    PublishSharedFrame(file.view, source.data(), kBytes, 1920, 1080, &SteadyTick);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

}  // namespace

BENCHMARK(BM_Memcpy1080p);
BENCHMARK(BM_Publish1080p);
int main(int argc, char** argv) {
  return RunBenchmarksWithRatios(argc, argv, {{"BM_Publish1080p", "BM_Memcpy1080p", 1.1}});
}
