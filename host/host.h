#pragma once
// The command-line host: runs the engine on NAMES.dat in the current directory,
// or on one input data file with its report, plot data and iteration log
// written beside it.
#include <istream>
#include <ostream>

#include "engine/guarded_run.h"
#include "engine/run.h"

namespace lumbor::host {

// Exit codes of the command-line program.
inline constexpr int kExitFinished = 0;     // the run ended normally
inline constexpr int kExitUsage = 1;        // wrong arguments
inline constexpr int kExitInputError = 2;   // the input had an error (its message is in the report)
inline constexpr int kExitStopped = 3;      // the run stopped
inline constexpr int kExitFileError = 4;    // a file could not be opened or written
inline constexpr int kExitUnexpected = 5;   // the run ended on a failure it did not expect
inline constexpr int kExitNoSolution = 6;   // the run ended, but a problem has no solution

// The exit code of `lumbor INPUT` for a run that ended as `end`.
int exit_code(engine::RunEnd end);
// The exit code of `lumbor INPUT` for a run: that of its end, or kExitNoSolution
// when it ran to its end and some problem has no solution.
int exit_code(const engine::RunOutcome& outcome);

// Runs the command given by `argv`; `in` is what `lumbor -` reads the input
// data file from (the standard input by default).
int run_host(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
int run_host(int argc, const char* const* argv, std::istream& in, std::ostream& out,
             std::ostream& err);

}  // namespace lumbor::host
