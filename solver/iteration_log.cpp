#include "solver/iteration_log.h"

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
    for (const double d : r.deflections) log.scientific(12, 3, d);
    log.end_line();
  }
}

void write_outcome_warning(common::ReportWriter& out, common::Outcome outcome, int beyond_limit,
                           int not_finite_station) {
  if (outcome == common::Outcome::LimitNotClosed) {
    out.line("     ***** MAXIMUM NUMBER OF ITERATIONS  REACHED *****");
    out.line("     ***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****");
  } else if (outcome == common::Outcome::NotFinite) {
    out.line("     ***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****");
    out.text("     ***** DEFLECTION, MOMENT OR SHEAR IS NOT A FINITE NUMBER AT STATION")
        .integer(6, not_finite_station)
        .text(" *****");
    out.end_line();
  } else if (outcome == common::Outcome::DeflectionLimit) {
    out.text("     ***** MAX ALLOWABLE DEFLECTION EXCEEDED AT ***")
        .integer(4, beyond_limit)
        .text("  *** STATIONS *****");
    out.end_line();
  }
}

}  // namespace lumbor::solver
