#pragma once
// The iteration monitoring of the iteration log, and the warnings that end an
// iteration without a solution (written to the log and to the report).
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/data.h"
#include "common/report_writer.h"
#include "solver/iteration.h"

namespace lumbor::solver {

// "ITERATION MONITORING" and its three lines of column titles, written before
// the first iteration; with MAXIT = 0 an empty line follows, as no monitoring
// line will.
void write_monitoring_heading(common::ReportWriter& log, int MAXIT);

// One line per iteration.
void write_monitoring_lines(common::ReportWriter& log, std::span<const IterationRecord> records);

// One line of the warning of a loop that ended without a solution, without
// its indent, and the station it names.
struct OutcomeWarningLine {
  std::string text;
  std::optional<int> station;
  bool operator==(const OutcomeWarningLine&) const = default;
};

// The warning of a loop that ended at its limit without closure, by the
// deflection limit (with the number of stations beyond it), or without finite
// results (with the first such station); nothing otherwise.
std::vector<OutcomeWarningLine> outcome_warning(common::Outcome outcome, int beyond_limit,
                                                int not_finite_station = 0);

// That warning, each line after five blanks.
void write_outcome_warning(common::ReportWriter& out, common::Outcome outcome, int beyond_limit,
                           int not_finite_station = 0);

}  // namespace lumbor::solver
