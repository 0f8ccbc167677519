// Browser frame conversion into a 1920x1080 NV12 picture, beside memcpy of the 3,110,400
// output bytes and libyuv doing the nearest equivalent, all in the same run.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/memcpy_ratio.h"
#include "receiver/frame_conversion.h"
#include "receiver/frame_descriptor.h"

namespace {

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
constexpr std::size_t kOutputBytes = std::size_t{kWidth} * kHeight * 3 / 2;

// A slot of varied bytes, as a decoded picture would be.
const std::vector<std::uint8_t>& Slot() {
  // Built on the first call and then shared, so both sides of each pair read the same bytes.
  static const std::vector<std::uint8_t> slot = [] {
    std::vector<std::uint8_t> bytes(SlotBufferBytes);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : bytes) {
      // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same bytes in every
      // run.
      state = state * 1664525u + 1013904223u;
      // The top byte is taken because the low bits of such a generator repeat after short periods.
      byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
  }();
  return slot;
}

// Counts output bytes, not input bytes, so throughput is comparable between cases: the upscale
// reads 1,382,400 bytes but is credited with 3,110,400 like the others.
void Report(benchmark::State& state) { state.SetBytesProcessed(state.iterations() * kOutputBytes); }

void BM_Memcpy1080p(benchmark::State& state) { MeasureMemcpy(state, kOutputBytes); }

// Shared body of the "Ours" cases. The picture is declared outside the loop so that its storage
// can be reused from one iteration to the next.
void Convert(benchmark::State& state, const std::wstring& descriptor) {
  std::vector<std::uint8_t> picture;
  for (auto _ : state) {
    // The descriptor goes in as text every time, so the work of interpreting it is part of the
    // measured time.
    if (ConvertBrowserFrame(Slot().data(), descriptor, kWidth, kHeight, &picture) != S_OK) {
      // Marks the run as failed, and the ratio reporter leaves failed runs out of its times.
      state.SkipWithError("conversion failed");
    }
    benchmark::ClobberMemory();
  }
  Report(state);
}

// (a) NV12 1920x1080, no rotation: the identity.
void BM_A_Nv12Identity_Ours(benchmark::State& state) {
  // The last field lists offset,stride for each plane: luma at 0, and interleaved chroma at 1920 *
  // 1080 = 2,073,600, both with 1920-byte rows. The libyuv call below is given the same layout.
  Convert(state, L"NV12:1920:1080:0:0:0:1920:1080:0,1920;2073600,1920");
}

void BM_A_Nv12Identity_Libyuv(benchmark::State& state) {
  const std::uint8_t* slot = Slot().data();
  std::vector<std::uint8_t> out(kOutputBytes);
  for (auto _ : state) {
    libyuv::NV12Copy(slot, 1920, slot + 2073600, 1920, out.data(), 1920, out.data() + 2073600, 1920, 1920, 1080);
    benchmark::ClobberMemory();
  }
  Report(state);
}

// (b) I420 1280x720 scaled up.
void BM_B_I420Upscale_Ours(benchmark::State& state) {
  // Three planes here: U starts at 1280 * 720 = 921,600 and V a further 640 * 360 = 230,400 bytes
  // on, at 1,152,000.
  Convert(state, L"I420:1280:720:0:0:0:1280:720:0,1280;921600,640;1152000,640");
}

void BM_B_I420Upscale_Libyuv(benchmark::State& state) {
  const std::uint8_t* slot = Slot().data();
  std::vector<std::uint8_t> i420(kOutputBytes), out(kOutputBytes);
  std::uint8_t* y = i420.data();
  // One buffer holds all three 1920x1080 planes: U follows 2,073,600 luma bytes, and V follows 960
  // * 540 = 518,400 bytes of U.
  std::uint8_t* u = y + 2073600;
  std::uint8_t* v = u + 518400;
  for (auto _ : state) {
    // Two passes through an intermediate picture: scale the planar frame, then interleave U and V
    // into NV12. kFilterNone picks single source samples without blending.
    libyuv::I420Scale(slot, 1280, slot + 921600, 640, slot + 1152000, 640, 1280, 720, y, 1920, u, 960, v, 960, 1920,
                      1080, libyuv::kFilterNone);
    libyuv::I420ToNV12(y, 1920, u, 960, v, 960, out.data(), 1920, out.data() + 2073600, 1920, 1920, 1080);
    benchmark::ClobberMemory();
  }
  Report(state);
}

// (c) RGBA 1920x1080 (libyuv's "ABGR" is R, G, B, A in memory).
void BM_C_Rgba_Ours(benchmark::State& state) { Convert(state, L"RGBA:1920:1080:0:0:0:1920:1080:0,7680"); }

void BM_C_Rgba_Libyuv(benchmark::State& state) {
  const std::uint8_t* slot = Slot().data();
  std::vector<std::uint8_t> out(kOutputBytes);
  for (auto _ : state) {
    // A source row is 1920 * 4 = 7680 bytes, the stride that the descriptor above gives.
    libyuv::ABGRToNV12(slot, 7680, out.data(), 1920, out.data() + 2073600, 1920, 1920, 1080);
    benchmark::ClobberMemory();
  }
  Report(state);
}

// (d) NV12 1080x1920 rotated 90 and mirrored, filling the output.
void BM_D_Nv12Rotate90Mirror_Ours(benchmark::State& state) {
  // A quarter turn makes 1080x1920 into 1920x1080, so no scaling is needed to fill the output. The
  // chroma offset is still 2,073,600, as 1080 * 1920 is the same product.
  Convert(state, L"NV12:1080:1920:0:90:1:1920:1080:0,1080;2073600,1080");
}

void BM_D_Nv12Rotate90Mirror_Libyuv(benchmark::State& state) {
  const std::uint8_t* slot = Slot().data();
  std::vector<std::uint8_t> rotated(kOutputBytes), out(kOutputBytes), mirrored(kOutputBytes);
  std::uint8_t* y = rotated.data();
  std::uint8_t* u = y + 2073600;
  std::uint8_t* v = u + 518400;
  for (auto _ : state) {
    // The size arguments are those of the source, 1080 by 1920, while the destination strides are
    // for the turned picture, 1920 wide.
    libyuv::NV12ToI420Rotate(slot, 1080, slot + 2073600, 1080, y, 1920, u, 960, v, 960, 1080, 1920,
                             libyuv::kRotate90);
    libyuv::I420ToNV12(y, 1920, u, 960, v, 960, out.data(), 1920, out.data() + 2073600, 1920, 1920, 1080);
    // The third pass, into a buffer of its own; the turn and the interleaving came before it.
    libyuv::NV12Mirror(out.data(), 1920, out.data() + 2073600, 1920, mirrored.data(), 1920,
                       mirrored.data() + 2073600, 1920, 1920, 1080);
    benchmark::ClobberMemory();
  }
  Report(state);
}

}  // namespace

BENCHMARK(BM_Memcpy1080p);
BENCHMARK(BM_A_Nv12Identity_Ours);
BENCHMARK(BM_A_Nv12Identity_Libyuv);
BENCHMARK(BM_B_I420Upscale_Ours);
BENCHMARK(BM_B_I420Upscale_Libyuv);
BENCHMARK(BM_C_Rgba_Ours);
BENCHMARK(BM_C_Rgba_Libyuv);
BENCHMARK(BM_D_Nv12Rotate90Mirror_Ours);
BENCHMARK(BM_D_Nv12Rotate90Mirror_Libyuv);
int main(int argc, char** argv) {
  // Every case produces the same number of bytes, so one memcpy baseline serves them all. Only our
  // identity case has a goal, 1.5; a 0 prints the ratio alone.
  return RunBenchmarksWithRatios(argc, argv,
                                 {{"BM_A_Nv12Identity_Ours", "BM_Memcpy1080p", 1.5},
                                  {"BM_A_Nv12Identity_Libyuv", "BM_Memcpy1080p", 0},
                                  {"BM_B_I420Upscale_Ours", "BM_Memcpy1080p", 0},
                                  {"BM_B_I420Upscale_Libyuv", "BM_Memcpy1080p", 0},
                                  {"BM_C_Rgba_Ours", "BM_Memcpy1080p", 0},
                                  {"BM_C_Rgba_Libyuv", "BM_Memcpy1080p", 0},
                                  {"BM_D_Nv12Rotate90Mirror_Ours", "BM_Memcpy1080p", 0},
                                  {"BM_D_Nv12Rotate90Mirror_Libyuv", "BM_Memcpy1080p", 0}});
}
