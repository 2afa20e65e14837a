// The results section of the report, printed from the computed results.
#include "common/columns.h"
#include "solver/iteration_log.h"
#include "solver/results.h"

namespace lumbor::solver {
namespace {

using common::blanks;
using common::integer;
using common::scientific;

// STA I, X, then DEFL., SLOPE, MOMENT, SHEAR, SOIL_REACT, NET_FORCE/STA and EI.
constexpr common::Column kStationRow[] = {blanks(2),         integer(4),        blanks(2),
                                          scientific(10, 3), scientific(12, 3), scientific(12, 3),
                                          scientific(12, 3), scientific(12, 3), scientific(12, 3),
                                          scientific(12, 3), scientific(12, 3)};
// STA, X, FORCE, MOMENT.
constexpr common::Column kRestraintRow[] = {blanks(3),         integer(5),       blanks(2),
                                            scientific(12, 3), blanks(2),        scientific(15, 4),
                                            blanks(2),         scientific(15, 4)};
// N, STA, X, HOR.FORCE/STA., FORCE/STA., FORCE/TIE BACK.
constexpr common::Column kTieBackRow[] = {
    blanks(1), integer(5),        blanks(2), integer(5),        blanks(2), scientific(12, 3),
    blanks(2), scientific(15, 4), blanks(2), scientific(15, 4), blanks(2), scientific(15, 4)};
// N, STA, X, FORCE.
constexpr common::Column kNodeReactionRow[] = {blanks(1),  integer(5),       blanks(2),
                                               integer(5), blanks(2),        scientific(12, 3),
                                               blanks(2),  scientific(15, 4)};
}  // namespace

// Reads data.solution and the tables that compute_results filled and returned, so it runs after
// that call; it computes nothing itself.
void write_results(common::ReportWriter& report, const common::Data& data,
                   const common::UnitSystem& units, const ResultTables& tables) {
  const common::Solution& sol = data.solution;
  report.empty_lines(2);
  report.line("     RESULTS");
  report.line("     -------");
  // The iteration count is written before the outcome check, so a failed problem still shows it.
  report.text("     NUMBER OF ITERATIONS : ").integer(3, sol.iterations);
  report.end_line();
  // For a failed outcome only the warning lines follow; no table is written, even though the
  // restraint and reaction tables were built.
  if (!solution_is_valid(sol.outcome)) {
    write_outcome_warning(report, sol.outcome, sol.beyond_limit, sol.not_finite_station);
    return;
  }

  report.empty_lines(1);
  report.line(
      "   STA I      X         DEFL.       SLOPE     "
      " MOMENT      SHEAR    SOIL_REACT NET_FORCE/STA "
      "   EI");
  // The unit labels fall under the titles in order: depth for X, length for deflection, RAD for
  // slope, force times length for moment, force for shear, force per length for soil reaction,
  // force for net force, and force times length squared for EI.
  report.blanks(12).text(units.depth).blanks(9).text(units.length).blanks(10).text("RAD");
  report.blanks(6).text(common::times(units.force_short, units.length_short));
  report.blanks(7)
      .text(units.force)
      .blanks(7)
      .text(common::per(units.force_short, units.length_short));
  report.blanks(7).text(units.force).blanks(6);
  report.text(common::times(units.force_short, units.length_short, 2));
  report.end_line();
  report.line(
      "   ------    ----        ----       -----     "
      " ------      ------    ---------   ---------   "
      "---------");
  {
    // The station rows reach the report in blocks.
    const common::ReportWriter::HeldLines held(report);
    // s numbers the rows from 0 in the order compute_results fills sol.stations, stations 0 to N;
    // X is stored in internal length and shown in the depth unit.
    int s = 0;
    for (const common::StationResult& r : sol.stations) {
      // The value list follows the columns of kStationRow, so soil reaction comes before net
      // force, matching the titles.
      common::write_row(report, kStationRow,
                        {static_cast<double>(s++), units.shown_depth(r.X), r.w, r.slope, r.M, r.V,
                         r.soil, r.F, r.EI});
    }
  }

  // tables.restraints has one line per station of each row's range, clipped to stations -1 to N+1,
  // so one input row can give several lines or none.
  if (!data.supports.restraints.empty()) {
    report.empty_lines(2);
    report.line("     LATERAL AND ROTATIONAL RESTRAINT RESULTS");
    report.line("     ----------------------------------------");
    report.empty_lines(1);
    report.line("     STA         X             FORCE           MOMENT");
    report.blanks(15).text(units.depth).blanks(14).text(units.force_short).blanks(11);
    report.text(common::times(units.force_short, units.length));
    report.end_line();
    report.line("    -----    ---------       ---------       ---------");
    for (const RestraintResult& r : tables.restraints) {
      common::write_row(
          report, kRestraintRow,
          {static_cast<double>(r.station), units.shown_depth(r.X), r.force, r.moment});
    }
  }

  // tb.depth is the input XTB and is printed as it stands, without shown_depth, unlike X in the
  // other tables.
  if (!sol.tie_backs.empty()) {
    report.empty_lines(2);
    report.line("     TIE BACK RESULTS");
    report.line("     ----------------");
    report.empty_lines(1);
    report.line(
        "     N     STA         X       "
        " HOR.FORCE/STA.     FORCE/STA.     FORCE/TIE BACK");
    report.blanks(21).text(units.depth).blanks(12).text(units.force_short).blanks(15);
    report.text(units.force_short).blanks(15).text(units.force_short);
    report.end_line();
    report.line(
        "   -----  -----    --------    "
        " --------------   --------------   --------------");
    // k numbers the tie backs from 1 in input order, the order in which compute_results built
    // them.
    int k = 0;
    for (const common::TieBackResult& tb : sol.tie_backs) {
      common::write_row(
          report, kTieBackRow,
          {static_cast<double>(++k), static_cast<double>(tb.station), tb.depth, tb.H, tb.Ft, tb.Fa});
    }
  }

  // One reaction per specified point, in input order and numbered from 1; its force is the net
  // force at the station, or zero for a station outside -1 to N+1.
  if (!data.control.points.empty()) {
    report.empty_lines(2);
    report.line("     NODE REACTIONS");
    report.line("     --------------");
    report.empty_lines(1);
    report.line("     N     STA         X            FORCE    ");
    report.blanks(21).text(units.depth).blanks(12).text(units.force_short);
    report.end_line();
    report.line("   -----  -----    --------    --------------");
    for (const NodeReaction& r : tables.reactions) {
      common::write_row(report, kNodeReactionRow,
                        {static_cast<double>(r.point), static_cast<double>(r.station),
                         units.shown_depth(r.X), r.force});
    }
  }
}

}  // namespace lumbor::solver
