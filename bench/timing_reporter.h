#pragma once
// Passes every run on to the library's own display reporter, so that --benchmark_format and
// --benchmark_color (no colour into a pipe or a file) behave as they do without it, and keeps
// one time per benchmark for the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct BenchmarkTime {
  double seconds = 0;  // real time per iteration
  std::string source;  // which runs it came from ("median of 5 repetitions"), or why there is none
};

class TimingReporter : public benchmark::BenchmarkReporter {
 public:
  TimingReporter();  // after benchmark::Initialize, which reads the flags

  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& reports) override;
  void Finalize() override;

  // False when nothing was measured at all (--benchmark_list_tests, a filter matching nothing).
  bool Measured() const { return measured_; }
  // False, with the reason in time->source, when `name` has no time: it did not run or failed.
  bool Find(const std::string& name, BenchmarkTime* time) const;

 private:
  // With repetitions the reporter gets either every repetition or, with
  // --benchmark_report_aggregates_only, only their aggregates.
  struct Runs {
    double fastest = 0;
    std::int64_t iterationRuns = 0;
    std::map<std::string, double> aggregates;  // by aggregate name, in seconds
    std::int64_t repetitions = 0;
    bool failed = false;
  };

  std::unique_ptr<benchmark::BenchmarkReporter> display_;
  std::map<std::string, Runs> runs_;
  bool measured_ = false;
};
