#include "bench/memcpy_ratio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bench/timing_reporter.h"

namespace {

// "median of 5 repetitions", or each of them when the benchmarks ran with different flags.
std::string TimeSources(const TimingReporter& reporter, std::initializer_list<MemcpyRatio> ratios) {
  std::set<std::string> sources;
  for (const MemcpyRatio& r : ratios) {
    for (const char* name : {r.benchmark, r.baseline}) {
      BenchmarkTime time;
      if (reporter.Find(name, &time)) sources.insert(time.source);
    }
  }
  std::string joined;
  for (const std::string& source : sources) joined += (joined.empty() ? "" : ", ") + source;
  return joined;
}

void PrintRatio(const TimingReporter& reporter, const MemcpyRatio& r, int width) {
  BenchmarkTime time, base;
  const bool timed = reporter.Find(r.benchmark, &time);
  const bool baseTimed = reporter.Find(r.baseline, &base);
  if (!timed || !baseTimed) {
    std::string missing;
    if (!timed) missing = std::string(r.benchmark) + " " + time.source;
    if (!baseTimed) missing += (missing.empty() ? "" : ", ") + std::string(r.baseline) + " " + base.source;
    std::printf("  %-*s no ratio: %s\n", width, r.benchmark, missing.c_str());
    return;
  }
  std::printf("  %-*s %6.2fx", width, r.benchmark, time.seconds / base.seconds);
  if (r.goal > 0) std::printf("  (goal <= %.1fx)", r.goal);
  std::printf("\n");
}

}  // namespace

void MeasureMemcpy(benchmark::State& state, std::size_t bytes) {
  const std::vector<std::uint8_t> source(bytes, 7);
  std::vector<std::uint8_t> destination(bytes);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

int RunBenchmarksWithRatios(int argc, char** argv, std::initializer_list<MemcpyRatio> ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!reporter.Measured()) return 0;

  int width = 0;
  for (const MemcpyRatio& r : ratios) width = std::max(width, static_cast<int>(std::strlen(r.benchmark)));
  const std::string sources = TimeSources(reporter, ratios);
  std::printf("\nratio against memcpy of the same output bytes%s\n",
              sources.empty() ? "" : (" (time: " + sources + ")").c_str());
  for (const MemcpyRatio& r : ratios) PrintRatio(reporter, r, width);
  return 0;
}
