#include "engine/guarded_run.h"

#include <exception>

#include "lumbor/lumbor.h"

namespace lumbor::engine {
namespace {

// Says on the console why the run ended; a console that cannot take the line
// must not turn the outcome into another failure.
RunOutcome unexpected(std::ostream& console, const char* reason) noexcept {
  // The record of a run that failed this way is not to be trusted: none is handed on.
  RunOutcome outcome;
  outcome.end = RunEnd::Unexpected;
  outcome.code = LUMBOR_NOT_RUN;
  try {
    outcome.text = reason;
    console << " lumbor: the run ended unexpectedly" << (*reason != '\0' ? ": " : "") << reason
            << "\n";
  } catch (...) {
  }
  return outcome;
}

// Calls `perform` and turns whatever escapes it into the outcome of an
// unexpected failure.
template <typename Perform>
RunOutcome guarded(std::ostream& console, Perform&& perform) noexcept {
  try {
    return perform();
  } catch (const std::exception& e) {
    return unexpected(console, e.what());
  } catch (...) {
    return unexpected(console, "");
  }
}

}  // namespace

RunOutcome execute_guarded(Run& run, std::ostream& console) noexcept {
  return guarded(console, [&run] {
    const int code = run.execute();
    return RunOutcome{run.end(), code, run.end_text(), run.take_record()};
  });
}

RunOutcome run_guarded(const std::filesystem::path& directory, std::ostream& console,
                       const AnalysisInstant& instant) noexcept {
  return guarded(console, [&] {
    Run run(directory, console, instant);
    return execute_guarded(run, console);
  });
}

}  // namespace lumbor::engine
