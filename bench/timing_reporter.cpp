#include "bench/timing_reporter.h"

#include <utility>

namespace {

double Seconds(const benchmark::BenchmarkReporter::Run& run) {
  return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

}  // namespace

TimingReporter::TimingReporter() : display_(benchmark::CreateDefaultDisplayReporter()) {}

bool TimingReporter::ReportContext(const Context& context) {
  measured_ = true;
  return display_->ReportContext(context);
}

void TimingReporter::ReportRuns(const std::vector<Run>& reports) {
  for (const Run& run : reports) {
    Runs& kept = runs_[run.run_name.str()];
    if (run.error_occurred) {
      kept.failed = true;
      continue;
    }
    kept.repetitions = run.repetitions;
    if (run.run_type == Run::RT_Iteration) {
      if (kept.iterationRuns == 0 || Seconds(run) < kept.fastest) kept.fastest = Seconds(run);
      ++kept.iterationRuns;
    } else if (run.aggregate_unit == benchmark::kTime) {
      kept.aggregates[run.aggregate_name] = Seconds(run);
    }
  }
  display_->ReportRuns(reports);
}

void TimingReporter::Finalize() { display_->Finalize(); }

bool TimingReporter::Find(const std::string& name, BenchmarkTime* time) const {
  const auto it = runs_.find(name);
  if (it == runs_.end()) {
    *time = {0, "did not run"};
    return false;
  }
  const Runs& kept = it->second;
  if (kept.failed) {
    *time = {0, "failed"};
    return false;
  }
  if (kept.iterationRuns == 1) {
    *time = {kept.fastest, "one run"};
    return true;
  }
  if (kept.iterationRuns > 1) {
    *time = {kept.fastest, "fastest of " + std::to_string(kept.iterationRuns) + " repetitions"};
    return true;
  }
  const std::string of = " of " + std::to_string(kept.repetitions) + " repetitions";
  for (const auto& [aggregate, wording] : {std::pair{"min", "minimum"}, std::pair{"median", "median"}}) {
    const auto found = kept.aggregates.find(aggregate);
    if (found != kept.aggregates.end()) {
      *time = {found->second, wording + of};
      return true;
    }
  }
  *time = {0, "has no minimum or median"};
  return false;
}
