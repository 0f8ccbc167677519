// The publisher's picture against a plain memcpy of the same 1,382,400 bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/memcpy_ratio.h"
#include "tool/publisher_pattern.h"

namespace {

void BM_Memcpy720p(benchmark::State& state) { MeasureMemcpy(state, PublisherFrameBytes); }

void BM_PublisherFrame720p(benchmark::State& state) {
  std::vector<std::uint8_t> frame(PublisherFrameBytes);
  std::uint32_t index = 0;
  for (auto _ : state) {
    // The picture is drawn anew in each iteration, directly into the same buffer.
    FillPublisherFrame(frame.data(), index);
    // Wraps after the last picture, so the index stays between 0 and PublisherFrameCount - 1.
    index = (index + 1) % PublisherFrameCount;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * PublisherFrameBytes);
}

}  // namespace

BENCHMARK(BM_Memcpy720p);
BENCHMARK(BM_PublisherFrame720p);
int main(int argc, char** argv) {
  // Goal 0: the ratio is printed without a target.
  return RunBenchmarksWithRatios(argc, argv, {{"BM_PublisherFrame720p", "BM_Memcpy720p", 0}});
}
