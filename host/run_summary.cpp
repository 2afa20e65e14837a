/*
 * Writes a plain-text summary of a run. For each problem it gives the number and trimmed heading,
 * then either "not solved" or the outcome with its iteration count, the largest deflection, moment
 * and shear with their depth and station, and the tie back forces. The problem's messages follow
 * in either case. write_summary then lists the written files, including the optional JSON and HTML
 * only when they were made. Each problem's values are formatted by the DisplayUnits of its own
 * IUNIT and WSTRIP.
 */
#include "host/run_summary.h"

#include <cstdio>

#include "common/display_units.h"

namespace lumbor::host {
namespace {

// The last three outcomes say "no results", matching p.valid() being false for them.
std::string outcome_text(const engine::ProblemRecord& p) {
  switch (p.outcome) {
    case common::Outcome::NoIteration:
      return "linear solution (no iteration)";
    case common::Outcome::Closed:
      return "closed";
    case common::Outcome::LimitClosed:
      return "closed at the iteration limit";
    case common::Outcome::LimitNotClosed:
      return "not closed within the iteration limit: no results";
    case common::Outcome::DeflectionLimit:
      return "ended by the maximum allowable deflection: no results";
    case common::Outcome::NotFinite:
      return "no finite solution: no results";
  }
  return "";
}

void extreme_line(std::ostream& out, const engine::ProblemRecord& p,
                  const common::DisplayUnits& d, const char* what,
                  double common::StationResult::*column, common::Shown shown) {
  // When largest finds no extreme, the line is left out. The padded labels keep the values in one
  // column.
  const std::optional<engine::Extreme> e = engine::largest(p.stations, column);
  if (!e) return;
  out << "    largest " << what << d.with_unit(shown, e->value) << " at "
      << d.with_unit(common::Shown::Depth, e->X) << " (station " << e->station << ")\n";
}

}  // namespace

void write_problem_summary(std::ostream& out, const engine::RunRecord& record) {
  for (const engine::ProblemRecord& p : record.problems) {
    out << "Problem " << p.number;
    if (!p.heading.empty()) {
      // Trailing blanks are dropped; a heading of only blanks prints ": " followed by nothing.
      const std::size_t end = p.heading.find_last_not_of(' ');
      out << ": " << p.heading.substr(0, end == std::string::npos ? 0 : end + 1);
    }
    out << "\n";
    if (!p.solved) {
      out << "    not solved\n";
    } else {
      out << "    " << outcome_text(p) << ", " << p.iterations << " iterations\n";
      const common::DisplayUnits d = common::DisplayUnits::of(p.IUNIT, p.WSTRIP);
      extreme_line(out, p, d, "deflection ", &common::StationResult::w, common::Shown::Deflection);
      extreme_line(out, p, d, "moment     ", &common::StationResult::M, common::Shown::Moment);
      extreme_line(out, p, d, "shear      ", &common::StationResult::V, common::Shown::Force);
      // The extreme lines need only p.solved, but the tie back lines also need a valid solution.
      if (p.valid()) {
        int k = 0;
        for (const common::TieBackResult& tb : p.tie_backs) {
          // The depth as given, in feet or metres.
          out << "    tie back " << ++k << " at "
              << common::fixed_point(tb.depth, d.quantity(common::Shown::Depth).decimals) << " "
              << d.unit(common::Shown::Depth) << ": "
              << d.with_unit(common::Shown::TieBackForce, tb.Fa) << " per tie back, "
              << d.with_unit(common::Shown::Force, tb.H) << " horizontal"
              << (d.per_wall_length() ? "" : " for the wall width") << "\n";
        }
      }
    }
    // Messages are written whether or not the problem was solved.
    for (const engine::ResultMessage& m : p.messages) out << "    " << m.text << "\n";
  }
}

void write_summary(std::ostream& out, const engine::RunRecord& record, const RunFiles& files) {
  write_problem_summary(out, record);
  out << "Report: " << files.report.string() << "\n";
  out << "Plot data: " << files.plot.string() << "\n";
  out << "Iteration log: " << files.log.string() << "\n";
  if (files.json) out << "JSON: " << files.json->string() << "\n";
  if (files.html) out << "HTML: " << files.html->string() << "\n";
}

}  // namespace lumbor::host
