// A 1920x1080 NV12 picture to BGR24 beside libyuv doing the same, against a plain memcpy of
// the 6,220,800 output bytes, all in the same run.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <cstdint>
#include <vector>

#include "bench/memcpy_ratio.h"
#include "receiver/nv12_to_bgr24.h"

namespace {

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
constexpr std::uint32_t kNv12Bytes = kWidth * kHeight * 3 / 2;
constexpr std::size_t kBgrBytes = std::size_t{kWidth} * kHeight * 3;

// Varied bytes so that no branch of the clamp is always taken.
std::vector<std::uint8_t> Picture() {
  std::vector<std::uint8_t> nv12(kNv12Bytes);
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : nv12) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return nv12;
}

void BM_MemcpyBgr1080p(benchmark::State& state) { MeasureMemcpy(state, kBgrBytes); }

void BM_ConvertNv12ToBgr24_1080p(benchmark::State& state) {
  const std::vector<std::uint8_t> nv12 = Picture();
  std::vector<std::uint8_t> bgr;
  for (auto _ : state) {
    if (ConvertNv12ToBgr24(nv12.data(), kNv12Bytes, kWidth, kHeight, &bgr) != S_OK) state.SkipWithError("failed");
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBgrBytes);
}

// libyuv's "RGB24" is B, G, R in memory, the same bytes as ours; BT.601 limited range too.
void BM_LibyuvNv12ToRgb24_1080p(benchmark::State& state) {
  const std::vector<std::uint8_t> nv12 = Picture();
  std::vector<std::uint8_t> bgr(kBgrBytes);
  for (auto _ : state) {
    libyuv::NV12ToRGB24(nv12.data(), kWidth, nv12.data() + kWidth * kHeight, kWidth, bgr.data(), kWidth * 3, kWidth,
                        kHeight);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBgrBytes);
}

}  // namespace

BENCHMARK(BM_MemcpyBgr1080p);
BENCHMARK(BM_ConvertNv12ToBgr24_1080p);
BENCHMARK(BM_LibyuvNv12ToRgb24_1080p);
int main(int argc, char** argv) {
  return RunBenchmarksWithRatios(argc, argv,
                                 {{"BM_ConvertNv12ToBgr24_1080p", "BM_MemcpyBgr1080p", 0},
                                  {"BM_LibyuvNv12ToRgb24_1080p", "BM_MemcpyBgr1080p", 0}});
}
