/*
 * Runs the registered benchmarks through a console reporter that also remembers times by benchmark
 * name, then divides pairs of those times to print ratios. The reporter fills its map while the
 * benchmarks run, so the ratios can be read only afterwards. Pairs are matched by name.
 */
#include "bench/memcpy_ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Keeps each benchmark's time per iteration (the fastest repetition) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      // Aggregates such as mean and median are not runs of their own, and a failed run has no
      // usable time.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      // emplace leaves an existing entry alone, so repetitions of 5, 4 and 6 store 5, then 4, and
      // keep 4.
      auto [it, added] = times.emplace(run.benchmark_name(), run.GetAdjustedRealTime());
      if (!added && run.GetAdjustedRealTime() < it->second) it->second = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(reports);
  }
  std::map<std::string, double> times;
};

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
  // Removes the flags it knows from argv; whatever remains is reported as unrecognized.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nratio against memcpy of the same output bytes\n");
  for (const MemcpyRatio& r : ratios) {
    const auto it = reporter.times.find(r.benchmark), base = reporter.times.find(r.baseline);
    // A command-line filter can leave out either side of a pair.
    if (it == reporter.times.end() || base == reporter.times.end()) continue;
    std::printf("  %-34s %6.2fx", r.benchmark, it->second / base->second);
    // The goal is only printed; missing it does not change the exit code.
    if (r.goal > 0) std::printf("  (goal <= %.1fx)", r.goal);
    std::printf("\n");
  }
  return 0;
}
