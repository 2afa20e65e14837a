#include "wall/tie_backs.h"

#include <climits>
#include <cmath>
#include <string>

#include "common/angles.h"
#include "common/columns.h"
#include "common/errors.h"

namespace lumbor::wall {
namespace {

// DEPTH, AREA, ELASTIC MODULUS, UNBONDED LENGTH, HORIZ. ANGLE, ANCHOR SPACING,
// PRESTRESS FORCE.
constexpr common::Column kTieBackDataRow[] = {common::blanks(6),         common::scientific(10, 3),
                                              common::scientific(10, 3), common::scientific(10, 3),
                                              common::scientific(10, 3), common::scientific(10, 3),
                                              common::scientific(10, 3), common::scientific(10, 3)};

}  // namespace
common::TieBack derive_tie_back(const common::TieBack& input, int k,
                                const common::UnitSystem& units, double h, double wstrip,
                                int line) {
  const std::string where = line > 0 ? common::at_line(line) : std::string();
  const auto refuse = [&](const char* fault) {
    throw common::input_error("ERROR -- TIE BACK ", k, ": ", fault, where);
  };
  // A tendon without length, anchors without spacing, or a vertical tendon give
  // no finite horizontal spring; the force results would divide by cos(90 deg).
  if (!(input.LTB > 0.0)) refuse("ITS UNBONDED LENGTH MUST BE ABOVE ZERO");
  if (!(input.STB > 0.0)) refuse("ITS ANCHOR SPACING MUST BE ABOVE ZERO");
  if (!(std::abs(input.ANGTB) < 90.0)) {
    refuse("ITS HORIZONTAL ANGLE MUST LIE BETWEEN -90 AND 90 DEGREES");
  }
  // The force per tie back is the force per wall width times STB/WSTRIP: without
  // a reference width it has no value.
  if (!(wstrip > 0.0)) refuse("THE WALL WIDTH WSTRIP OF CONTROL RECORD 2 MUST BE ABOVE ZERO");
  common::TieBack tb = input;
  tb.station = units.station_of_depth(tb.XTB, h);
  tb.theta = common::radians(tb.ANGTB);
  const double c = std::cos(tb.theta);
  // Axial stiffness of one tendon, its horizontal part, times the number of
  // tendons per wall width WSTRIP/STB. Length and spacing are given in the
  // depth unit.
  const double k_depth = units.internal_per_depth_unit;
  tb.spring = tb.ATB * tb.ETB * c / (units.internal_depth(tb.LTB) * k_depth * tb.STB / wstrip);
  tb.load = -(wstrip / units.internal_depth(tb.STB)) * tb.PTB * c;
  // Values near the largest real, or a length or spacing next to zero, carry
  // the spring or the load past it: the solution would work on no numbers.
  if (!std::isfinite(tb.spring)) refuse("ITS SPRING STIFFNESS PER WALL WIDTH IS BEYOND DOUBLE PRECISION");
  if (!std::isfinite(tb.load)) refuse("ITS PRESTRESS LOAD PER WALL WIDTH IS BEYOND DOUBLE PRECISION");
  return tb;
}

void echo_tie_backs(common::ReportWriter& report, std::span<const common::TieBack> tie_backs,
                    const common::UnitSystem& u) {
  report.empty_lines(3);
  report.banner("*                  TIE BACK DATA                 *");
  report.empty_lines(1);
  report.line(
      "      "
      "   DEPTH      AREA    ELASTIC   UNBONDED   HORIZ.  "
      "  ANCHOR  PRESTRESS.");
  report.line(
      "      "
      "                      MODULUS    LENGTH    ANGLE   "
      " SPACING    FORCE");
  report.blanks(10).text(u.depth_short).blanks(7).text(common::power(u.length_short, 2));
  report.blanks(2).text(common::per(u.force, u.length_short, 2));
  report.blanks(5).text(u.depth).blanks(7).text("DEG").blanks(7).text(u.depth);
  report.blanks(6).text(u.force).end_line();
  for (const common::TieBack& tb : tie_backs) {
    common::write_row(report, kTieBackDataRow,
                      {tb.XTB, tb.ATB, tb.ETB, tb.LTB, tb.ANGTB, tb.STB, tb.PTB});
  }
}

}  // namespace lumbor::wall
