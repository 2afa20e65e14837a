#include "wall/cross_sections.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "common/errors.h"

namespace lumbor::wall {
namespace {

constexpr int kUserEiType = 10;

// The largest weight the difference equations give one station's stiffness
// (EI_{j-1} + 4 EI_j + EI_{j+1} and the like), with room to spare.
constexpr double kStencilWeight = 16.0;

// 10^12 as single precision holds it: mm^4 to m^4.

std::string text(int i) { return std::to_string(i); }

void check_wall_section_references(const common::Wall& wall) {
  const int ncsec = static_cast<int>(wall.cross_sections.size());
  for (std::size_t k = 0; k < wall.sections.size(); ++k) {
    const int isec = wall.sections[k].ISEC;
    if (isec < 1 || isec > ncsec) {
      throw common::input_error("ERROR -- WALL SECTION ", text(static_cast<int>(k) + 1),
                                " NAMES CROSS SECTION ", text(isec), ", WHICH DOES NOT EXIST");
    }
  }
}

void take_user_sets(common::Wall& wall) {
  const int nsets = static_cast<int>(wall.user_sets.size());
  for (std::size_t j = 0; j < wall.cross_sections.size(); ++j) {
    common::CrossSection& c = wall.cross_sections[j];
    if (!uses_user_ei_set(c)) continue;
    const int set = c.user_ei_set();
    if (set < 1 || set > nsets) {
      throw common::input_error("ERROR -- CROSS SECTION ", text(static_cast<int>(j) + 1),
                                " NAMES USER EI SET ", text(set), ", WHICH DOES NOT EXIST");
    }
    const common::ThrustLevel& user = wall.user_sets[static_cast<std::size_t>(set - 1)];
    common::ThrustLevel level;
    level.THRUST = user.THRUST;
    level.points = user.points;
    c.levels.assign(1, level);
  }
}

void set_stiffness(common::CrossSection& c, const common::UnitSystem& units) {
  c.EI_top = c.modulus_top() * units.analysis_inertia(c.inertia_top());
  c.EI_bot = c.modulus_bottom() * units.analysis_inertia(c.inertia_bottom());
}

// A bending stiffness the difference equations can take: a normal positive
// double whose sums over three stations, times the stencil's weights, stay finite.
bool usable_stiffness(double EI) {
  return std::isfinite(EI) && EI >= std::numeric_limits<double>::min() &&
         EI <= std::numeric_limits<double>::max() / kStencilWeight;
}

// A real value in a message: 1.000E+300.
std::string shown(double v) {
  char t[32];
  std::snprintf(t, sizeof t, "%.3E", v);
  return t;
}

// The fault of a table that gives no secant stiffness, or an empty text.
std::string table_fault(const common::CrossSection& c) {
  if (c.levels.empty()) return "HAS NO MOMENT-CURVATURE TABLE";
  const std::vector<common::CurvaturePoint>& p = c.levels.front().points;
  if (p.size() < 2) return "HAS FEWER THAN TWO MOMENT-CURVATURE POINTS";
  if (!(p[1].CURV > 0.0)) return "HAS A SECOND MOMENT-CURVATURE POINT WITHOUT POSITIVE CURVATURE";
  for (std::size_t k = 1; k < p.size(); ++k) {
    if (!(p[k].CURV > p[k - 1].CURV)) return "HAS CURVATURES THAT DO NOT INCREASE";
  }
  // The stiffness of every station is a secant M / phi of the table: a moment
  // of zero or less from the second point on gives a wall without stiffness, or
  // one that pushes back the wrong way.
  for (std::size_t k = 0; k < p.size(); ++k) {
    const std::string point = " AT POINT " + text(static_cast<int>(k) + 1);
    if (p[k].BMOM < 0.0) return "HAS A NEGATIVE MOMENT" + point;
    if (k == 0) continue;
    if (!(p[k].BMOM > 0.0)) return "HAS NO STIFFNESS: ZERO MOMENT" + point;
    if (!usable_stiffness(p[k].BMOM / p[k].CURV)) {
      return "HAS A SECANT STIFFNESS M / PHI BEYOND DOUBLE PRECISION" + point;
    }
  }
  return "";
}

// The fault of an elastic section's E, I or E x I at one end, or an empty text.
std::string elastic_fault(double E, double I, double EI, const char* end) {
  const std::string at = std::string(" AT ITS ") + end;
  if (!(E > 0.0)) return "HAS A YOUNG'S MODULUS OF " + shown(E) + at + ": IT MUST BE ABOVE ZERO";
  if (!(I > 0.0)) return "HAS A MOMENT OF INERTIA OF " + shown(I) + at + ": IT MUST BE ABOVE ZERO";
  if (!usable_stiffness(EI)) {
    return "HAS A BENDING STIFFNESS E x I = " + shown(E) + " x " + shown(I) + at +
           " BEYOND WHAT DOUBLE PRECISION HOLDS";
  }
  return "";
}

void check_elastic_stiffness(const common::CrossSection& c, int number,
                             const common::UnitSystem& units) {
  std::string fault = elastic_fault(c.P_top[8], units.analysis_inertia(c.P_top[3]), c.EI_top, "TOP");
  if (fault.empty()) {
    fault = elastic_fault(c.P_bot[8], units.analysis_inertia(c.P_bot[3]), c.EI_bot, "BOTTOM");
  }
  if (!fault.empty()) {
    throw common::input_error("ERROR -- CROSS SECTION ", text(number), " ", fault);
  }
}

// Only the sections the wall uses reach the solution.
void check_sections_in_use(const common::Wall& wall, const common::UnitSystem& units) {
  std::vector<bool> checked(wall.cross_sections.size(), false);
  for (const common::WallSection& s : wall.sections) {
    const std::size_t j = static_cast<std::size_t>(s.ISEC - 1);
    if (checked[j]) continue;
    checked[j] = true;
    const common::CrossSection& c = wall.cross_sections[j];
    if (!c.nonlinear()) {
      check_elastic_stiffness(c, s.ISEC, units);
      continue;
    }
    const std::string fault = table_fault(c);
    if (!fault.empty()) {
      const std::string set =
          uses_user_ei_set(c) ? " (USER EI SET " + text(c.K[29]) + ")" : std::string();
      throw common::input_error("ERROR -- NONLINEAR CROSS SECTION ", text(s.ISEC), set, " ", fault);
    }
  }
}

}  // namespace

bool uses_user_ei_set(const common::CrossSection& c) {
  return c.nonlinear() && c.KNLTYPE == kUserEiType;
}

void prepare_cross_sections(common::Wall& wall, const common::UnitSystem& units) {
  check_wall_section_references(wall);
  take_user_sets(wall);
  for (common::CrossSection& c : wall.cross_sections) set_stiffness(c, units);
  check_sections_in_use(wall, units);
}

}  // namespace lumbor::wall
