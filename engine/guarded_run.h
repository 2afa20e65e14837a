#pragma once
// The one way in to the engine for a host: a run from which nothing escapes.
// The exported C entry point and the command-line host both call it.
#include <filesystem>
#include <ostream>
#include <string>

#include "engine/analysis_instant.h"
#include "engine/run.h"

namespace lumbor::engine {

struct RunOutcome {
  RunEnd end = RunEnd::NotStarted;
  int code = 0;      // the entry point's return code (include/lumbor/lumbor.h)
  std::string text;  // Run::end_text(), or what the unexpected failure said
  RunRecord record;  // the results as data, as far as the run came
};

// Performs `run`. A failure the run does not expect (an exception of any kind,
// memory exhausted among them) is said on the console and ends as RunEnd::Unexpected with
// the return code of a run that was not carried out; the run's files are closed
// when `run` is destroyed.
RunOutcome execute_guarded(Run& run, std::ostream& console) noexcept;

// Makes the run of the NAMES.dat in `directory` and performs it guarded.
RunOutcome run_guarded(const std::filesystem::path& directory, std::ostream& console,
                       const AnalysisInstant& instant) noexcept;

}  // namespace lumbor::engine
