/*
 * Writes the iteration-monitoring part of the log and turns the outcome of a loop that found no
 * solution into warning lines. The heading goes out once before any iteration, and
 * write_monitoring_lines then adds one fixed-width line per IterationRecord under its column
 * titles. outcome_warning builds the warning as data, each line paired with the station it names.
 * write_outcome_warning prints those same lines indented by five blanks.
 */
#include "solver/iteration_log.h"

#include "common/format.h"

namespace lumbor::solver {

void write_monitoring_heading(common::ReportWriter& log, int MAXIT) {
  log.empty_lines(2);
  log.line("     ITERATION MONITORING");
  log.line("     --------------------");
  log.empty_lines(1);
  log.line(
      "    ITER     NODES      MAX. CHANGE     DEF.  "
      "      DEF.        DEF.        DEF. ");
  log.line(
      "            EXC. TOL.    DEFLECTION    NODE 0 "
      "     NODE 1      NODE 2      NODE 3");
  log.line(
      "    ----    ---------   -----------    ------ "
      "     ------      ------      ------");
  if (MAXIT == 0) log.empty_lines(1);
}

void write_monitoring_lines(common::ReportWriter& log, std::span<const IterationRecord> records) {
  for (const IterationRecord& r : records) {
    log.blanks(3).integer(4, r.iteration).blanks(6).integer(4, r.exceeding).blanks(6);
    log.scientific(12, 3, r.max_change);
    // One scientific field per entry of deflections; the heading titles four such columns, nodes 0
    // to 3.
    for (const double d : r.deflections) log.scientific(12, 3, d);
    log.end_line();
  }
}

std::vector<OutcomeWarningLine> outcome_warning(common::Outcome outcome, int beyond_limit,
                                                int not_finite_station) {
  const std::string not_closed = "***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****";
  // The order of lines differs by case: here the iteration-limit line comes before the not-closed
  // line, but for a non-finite result the not-closed line comes first.
  if (outcome == common::Outcome::LimitNotClosed) {
    return {{"***** MAXIMUM NUMBER OF ITERATIONS  REACHED *****", {}}, {not_closed, {}}};
  }
  if (outcome == common::Outcome::NotFinite) {
    return {{not_closed, {}},
            {"***** DEFLECTION, MOMENT OR SHEAR IS NOT A FINITE NUMBER AT STATION" +
                 common::format_integer(6, not_finite_station) + " *****",
             not_finite_station}};
  }
  if (outcome == common::Outcome::DeflectionLimit) {
    return {{"***** MAX ALLOWABLE DEFLECTION EXCEEDED AT ***" +
                 common::format_integer(4, beyond_limit) + "  *** STATIONS *****",
             {}}};
  }
  // Any other outcome, a closed solution included, gives no lines, so write_outcome_warning prints
  // nothing.
  return {};
}

void write_outcome_warning(common::ReportWriter& out, common::Outcome outcome, int beyond_limit,
                           int not_finite_station) {
  for (const OutcomeWarningLine& line : outcome_warning(outcome, beyond_limit, not_finite_station)) {
    out.blanks(5).text(line.text).end_line();
  }
}

}  // namespace lumbor::solver
