#pragma once
// Runs the registered benchmarks and prints, after the table, each one's time as a ratio
// against a memcpy of the same output bytes measured in the same run; a pair left out of the
// run (--benchmark_filter) prints as a line saying so.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <initializer_list>

struct MemcpyRatio {
  const char* benchmark;
  const char* baseline;  // the memcpy benchmark of the same bytes
  double goal;           // 0: no goal
};

// The baseline: a plain memcpy of `bytes` between two buffers.
void MeasureMemcpy(benchmark::State& state, std::size_t bytes);

int RunBenchmarksWithRatios(int argc, char** argv, std::initializer_list<MemcpyRatio> ratios);
