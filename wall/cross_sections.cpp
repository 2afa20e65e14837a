#include "wall/cross_sections.h"

#include <cstddef>
#include <string>
#include <vector>

#include "common/errors.h"

namespace lumbor::wall {
namespace {

constexpr int kUserEiType = 10;

// 10^12 as single precision holds it: mm^4 to m^4.

std::string text(int i) { return std::to_string(i); }

void check_wall_section_references(const common::Wall& wall) {
  const int ncsec = static_cast<int>(wall.cross_sections.size());
  for (std::size_t k = 0; k < wall.sections.size(); ++k) {
    const int isec = wall.sections[k].ISEC;
    if (isec < 1 || isec > ncsec) {
      throw common::InputError("ERROR -- WALL SECTION " + text(static_cast<int>(k) + 1) +
                               " NAMES CROSS SECTION " + text(isec) + ", WHICH DOES NOT EXIST");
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
      throw common::InputError("ERROR -- CROSS SECTION " + text(static_cast<int>(j) + 1) +
                               " NAMES USER EI SET " + text(set) + ", WHICH DOES NOT EXIST");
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

// The fault of a table that gives no secant stiffness, or an empty text.
std::string table_fault(const common::CrossSection& c) {
  if (c.levels.empty()) return "HAS NO MOMENT-CURVATURE TABLE";
  const std::vector<common::CurvaturePoint>& p = c.levels.front().points;
  if (p.size() < 2) return "HAS FEWER THAN TWO MOMENT-CURVATURE POINTS";
  if (!(p[1].CURV > 0.0)) return "HAS A SECOND MOMENT-CURVATURE POINT WITHOUT POSITIVE CURVATURE";
  for (std::size_t k = 1; k < p.size(); ++k) {
    if (!(p[k].CURV > p[k - 1].CURV)) return "HAS CURVATURES THAT DO NOT INCREASE";
  }
  return "";
}

void check_tables_in_use(const common::Wall& wall) {
  std::vector<bool> checked(wall.cross_sections.size(), false);
  for (const common::WallSection& s : wall.sections) {
    const std::size_t j = static_cast<std::size_t>(s.ISEC - 1);
    if (checked[j]) continue;
    checked[j] = true;
    const common::CrossSection& c = wall.cross_sections[j];
    if (!c.nonlinear()) continue;
    const std::string fault = table_fault(c);
    if (!fault.empty()) {
      throw common::InputError("ERROR -- NONLINEAR CROSS SECTION " + text(s.ISEC) + " " + fault);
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
  check_tables_in_use(wall);
}

}  // namespace lumbor::wall
