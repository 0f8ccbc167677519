// The media source's sample-path work (test pattern, same-size and scaled copies) against a
// plain memcpy of the same output bytes; the ratios are printed after the table.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/memcpy_ratio.h"
#include "media_source/nv12_scaler.h"
#include "media_source/test_frame_generator.h"

namespace {

// 1,382,400 bytes, and 3,110,400 for the larger size: NV12 takes one and a half bytes per pixel.
constexpr std::uint32_t Bytes720 = 1280 * 720 * 3 / 2;
constexpr std::uint32_t Bytes1080 = 1920 * 1080 * 3 / 2;

void BM_Memcpy720p(benchmark::State& state) { MeasureMemcpy(state, Bytes720); }
void BM_Memcpy1080p(benchmark::State& state) { MeasureMemcpy(state, Bytes1080); }

void BM_TestPattern1080p(benchmark::State& state) {
  std::vector<std::uint8_t> frame(Bytes1080);
  // Constructed before the loop, so any setup in its constructor is not timed.
  vireta::TestFrameGenerator generator;
  std::uint64_t index = 0;
  for (auto _ : state) {
    // The index grows with each iteration, so successive frames are drawn rather than one frame
    // repeated.
    benchmark::DoNotOptimize(generator.FillFrame(frame.data(), 1920, Bytes1080, index++, 1920, 1080));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * Bytes1080);
}

// Shared body of the three copy cases; the two sizes alone decide whether the copy scales.
void Copy(benchmark::State& state, std::uint32_t fromWidth, std::uint32_t fromHeight, std::uint32_t toWidth,
          std::uint32_t toHeight) {
  std::vector<std::uint8_t> source(std::size_t{fromWidth} * fromHeight * 3 / 2, 7);
  const std::size_t outBytes = std::size_t{toWidth} * toHeight * 3 / 2;
  std::vector<std::uint8_t> destination(outBytes);
  for (auto _ : state) {
    // The destination stride equals its width, so rows are packed without gaps and outBytes is the
    // exact size.
    vireta::CopyNv12Nearest(source.data(), fromWidth, fromHeight, destination.data(),
                            static_cast<std::int32_t>(toWidth), toWidth, toHeight);
    benchmark::ClobberMemory();
  }
  // Output bytes are counted, so 720p to 1080p reports 3,110,400 per iteration although its source
  // holds only 1,382,400.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(outBytes));
}
void BM_SameSizeCopy1080p(benchmark::State& state) { Copy(state, 1920, 1080, 1920, 1080); }
void BM_Scale720pTo1080p(benchmark::State& state) { Copy(state, 1280, 720, 1920, 1080); }
// The output is a 720p picture, so its ratio is taken against the 720p memcpy.
void BM_Scale1080pTo720p(benchmark::State& state) { Copy(state, 1920, 1080, 1280, 720); }

}  // namespace

BENCHMARK(BM_Memcpy720p);
BENCHMARK(BM_Memcpy1080p);
BENCHMARK(BM_TestPattern1080p);
BENCHMARK(BM_SameSizeCopy1080p);
BENCHMARK(BM_Scale720pTo1080p);
BENCHMARK(BM_Scale1080pTo720p);

int main(int argc, char** argv) {
  // Each baseline matches the output size of its benchmark; a 1080p baseline for the downscale
  // would make its ratio look too small.
  return RunBenchmarksWithRatios(argc, argv,
                                 {{"BM_TestPattern1080p", "BM_Memcpy1080p", 2.0},
                                  {"BM_SameSizeCopy1080p", "BM_Memcpy1080p", 1.2},
                                  {"BM_Scale720pTo1080p", "BM_Memcpy1080p", 3.0},
                                  {"BM_Scale1080pTo720p", "BM_Memcpy720p", 3.0}});
}
