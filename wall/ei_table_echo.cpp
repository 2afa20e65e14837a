// The echo of the moment-curvature tables: user-defined sets and the tables
// generated for nonlinear cross sections.
#include <cstddef>
#include <string>

#include "wall/cross_sections.h"
#include "wall/echo_format.h"
#include "wall/wall_echo.h"

namespace lumbor::wall {
namespace {

using echo::blanks;
using echo::kDigits;
using echo::kIntWidth;
using echo::kWidth;

// One table block: the set number, the axial thrust, the column titles and one
// line per point with its curvature, moment and, for a positive curvature, EI.
void echo_table(common::ReportWriter& report, int number, const common::ThrustLevel* table,
                const common::UnitSystem& units) {
  report.empty_lines(1);
  report.text("        SET          =  ").integer(5, number).end_line();
  report.empty_lines(1);
  // A null table still gets its block with a thrust of zero, so a nonlinear section without a
  // table shows up in the echo.
  report.text("        AXIAL THRUST =  ")
      .fixed(10, 4, table ? table->THRUST : 0.0)
      .blanks(2)
      .text(units.force)
      .end_line();
  report.empty_lines(1);
  report.line("        N  " + blanks(9) + " CURVATURE " + blanks(7) + " MOMENT " + blanks(7) +
              "   EI   ");
  // The units line puts curvature, moment and EI under their titles, with EI in force times length
  // squared.
  report.blanks(22).text(common::per("RAD", units.length_short));
  report.blanks(9).text(common::times(units.force, units.length_short));
  report.blanks(9).text(common::times(units.force, units.length_short, 2)).end_line();
  // With no table the block ends after its titles, with no point lines.
  if (!table) return;
  for (std::size_t k = 0; k < table->points.size(); ++k) {
    const common::CurvaturePoint& p = table->points[k];
    report.blanks(4).integer(kIntWidth, static_cast<long long>(k) + 1);
    report.blanks(7).real(14, kDigits, p.CURV);
    report.blanks(1).real(14, kDigits, p.BMOM);
    // The EI column is left blank where curvature is zero or less, so the first point of a table
    // (often zero curvature) gets none; a point at curvature 0.002 and moment 40 shows EI 20000.
    if (p.CURV > 0.0) report.real(kWidth, kDigits, p.BMOM / p.CURV);
    report.end_value_line();
  }
}

}  // namespace

void echo_user_ei_sets(common::ReportWriter& report, const common::Wall& wall,
                       const common::UnitSystem& units) {
  report.empty_lines(1);
  report.minor_heading("USER DEFINED NONLINEAR EI");
  // Sets are numbered from 1 in the order they are held in wall.user_sets.
  for (std::size_t i = 0; i < wall.user_sets.size(); ++i) {
    echo_table(report, static_cast<int>(i) + 1, &wall.user_sets[i], units);
  }
}

void echo_generated_ei(common::ReportWriter& report, const common::Wall& wall,
                       const common::UnitSystem& units) {
  report.empty_lines(1);
  report.minor_heading("INTERNALLY GENERATED NONLINEAR EI");
  for (std::size_t j = 0; j < wall.cross_sections.size(); ++j) {
    const common::CrossSection& c = wall.cross_sections[j];
    // Sections that take a user set are skipped because their table is echoed with the user sets.
    // The block number is the cross-section index plus one, so numbers skip over linear sections.
    // Only the first thrust level is shown.
    if (!c.nonlinear() || uses_user_ei_set(c)) continue;
    echo_table(report, static_cast<int>(j) + 1, c.levels.empty() ? nullptr : &c.levels.front(),
               units);
  }
}

}  // namespace lumbor::wall
