#pragma once
// A run held wholly in memory: the input text in, the results record (and, on
// request, the report, plot-data and log texts) out. No file is touched and no
// state is shared between calls, so calls may run in parallel threads.
#include <string>
#include <string_view>
#include <vector>

#include "common/read_trace.h"
#include "engine/analysis_instant.h"
#include "engine/guarded_run.h"
#include "engine/problem_adjustment.h"

namespace lumbor::engine {

struct MemoryRunRequest {
  std::string_view input;                // the text of the input data file
  std::string input_name = "INPUT.dat";  // names the report header shows; no file is opened
  std::string report_name = "INPUT.out";
  std::string plot_name = "INPUT.plt";
  std::string log_name = "INPUT.log";
  bool keep_report = false, keep_plot = false, keep_log = false;  // texts handed back on request
  AnalysisInstant instant = AnalysisInstant::local_clock();
  // When set, receives every read operation of the input text (fields and lines).
  common::ReadTrace* trace = nullptr;
  // A change made to every problem's parsed records (engine/problem_adjustment.h),
  // and where each problem's control records and wall are handed back.
  const ProblemAdjustment* adjustment = nullptr;
  std::vector<ProblemFacts>* facts = nullptr;
};

struct MemoryRunResult {
  RunOutcome outcome;             // end, code, text, results record (engine/guarded_run.h)
  std::string report, plot, log;  // the texts asked for, else empty
  std::string console;            // what the run said on its console
};

// Never throws; an unexpected failure ends as RunEnd::Unexpected (as execute_guarded).
// Touches no file; no state is shared between calls, so calls may run in parallel threads.
MemoryRunResult run_in_memory(const MemoryRunRequest& request) noexcept;

// For a process that runs many runs, one after another on each of its
// threads (a batch, a study, the Python package): memory a run frees is kept
// for the next run rather than handed back to the system at the end of each,
// as the C library does by default. Handing it back and taking it again costs
// a run of a small wall about a third of its time in system calls and page
// faults, and the shrinking of a thread's heap interrupts every core the
// process runs on, so that threads hinder one another. Call once, early; it
// changes how the whole process allocates (what a process keeps is what its
// largest runs took at once).
void keep_freed_memory_for_next_runs() noexcept;

// The names of the working files of a run in memory, as their errors show them.
inline constexpr std::string_view kMemoryPyCurveFile = "pycurves.tmp";
inline constexpr std::string_view kMemoryEarthPressureFile = "pressure.tmp";

}  // namespace lumbor::engine
