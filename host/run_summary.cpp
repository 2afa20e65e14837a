#include "host/run_summary.h"

#include <cstdio>

namespace lumbor::host {
namespace {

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

void extreme_line(std::ostream& out, const engine::ProblemRecord& p, const char* what,
                  double common::StationResult::*column, const std::string& unit) {
  const std::optional<engine::Extreme> e = engine::largest(p.stations, column);
  if (!e) return;
  const UnitNames u = unit_names(p.IUNIT);
  out << "    largest " << what << summary_number(e->value) << " " << unit << " at "
      << summary_number(shown_depth(p.IUNIT, e->X)) << " " << u.depth << " (station "
      << e->station << ")\n";
}

}  // namespace

std::string summary_number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4g", v);
  return buffer;
}

void write_problem_summary(std::ostream& out, const engine::RunRecord& record) {
  for (const engine::ProblemRecord& p : record.problems) {
    out << "Problem " << p.number;
    if (!p.heading.empty()) {
      const std::size_t end = p.heading.find_last_not_of(' ');
      out << ": " << p.heading.substr(0, end == std::string::npos ? 0 : end + 1);
    }
    out << "\n";
    if (!p.solved) {
      out << "    not solved\n";
    } else {
      out << "    " << outcome_text(p) << ", " << p.iterations << " iterations\n";
      const UnitNames u = unit_names(p.IUNIT);
      extreme_line(out, p, "deflection ", &common::StationResult::w, u.length);
      extreme_line(out, p, "moment     ", &common::StationResult::M, u.moment);
      extreme_line(out, p, "shear      ", &common::StationResult::V, u.force);
      if (p.valid()) {
        int k = 0;
        for (const common::TieBack& tb : p.tie_backs) {
          out << "    tie back " << ++k << " at " << summary_number(tb.XTB) << " " << u.depth
              << ": " << summary_number(tb.Fa) << " " << u.force << " per tie back ("
              << summary_number(tb.H) << " " << u.force << " horizontal per station)\n";
        }
      }
    }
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
