#include "wall/section_stiffness.h"

#include <cstddef>
#include <vector>

namespace lumbor::wall {
namespace {

// Below this curvature a station counts as straight: 1.0E-8 as single precision holds it.
const double kStraight = static_cast<double>(1.0e-8f);

const common::CrossSection& section_of(const common::Wall& wall, const common::WallSection& s) {
  return wall.cross_sections.at(static_cast<std::size_t>(s.ISEC - 1));
}

enum class Where { Top, Bottom, Inside };

double section_ei(const common::Wall& wall, const common::WallSection& s, Where where, double depth,
                  double phi) {
  const common::CrossSection& c = section_of(wall, s);
  if (c.nonlinear()) return secant_ei(c.levels.at(0), phi);
  switch (where) {
    case Where::Top:
      return c.EI_top;
    case Where::Bottom:
      return c.EI_bot;
    case Where::Inside:
      break;
  }
  // A section of no length has only its bottom value at its depth.
  if (s.XBOT == s.XTOP) return c.EI_bot;
  return c.EI_top + (depth - s.XTOP) * (c.EI_bot - c.EI_top) / (s.XBOT - s.XTOP);
}

}  // namespace

double secant_ei(const common::ThrustLevel& table, double phi) {
  const std::vector<common::CurvaturePoint>& p = table.points;
  // Tables in use are checked for two points or more when read; a shorter one
  // gives no stiffness rather than a read past its end.
  if (p.size() < 2) return 0.0;
  if (phi <= kStraight) return p[1].BMOM / p[1].CURV;
  const common::CurvaturePoint& last = p.back();
  // Beyond the table the moment holds at its last value, so the stiffness falls.
  if (phi >= last.CURV) return last.BMOM / phi;
  std::size_t k = 1;
  while (p[k].CURV < phi) ++k;
  const common::CurvaturePoint& a = p[k - 1];
  const common::CurvaturePoint& b = p[k];
  const double moment = a.BMOM + (phi - a.CURV) * (b.BMOM - a.BMOM) / (b.CURV - a.CURV);
  return moment / phi;
}

bool ei_follows_curvature(const common::Wall& wall) {
  for (const common::WallSection& s : wall.sections) {
    const auto index = static_cast<std::size_t>(s.ISEC) - 1;
    if (s.ISEC < 1 || index >= wall.cross_sections.size() ||
        wall.cross_sections[index].nonlinear()) {
      return true;
    }
  }
  return false;
}

double station_ei(const common::Wall& wall, double depth, double phi) {
  const std::vector<common::WallSection>& sections = wall.sections;
  if (sections.empty()) return 0.0;
  if (depth <= sections.front().XTOP) {
    return section_ei(wall, sections.front(), Where::Top, depth, phi);
  }
  if (depth >= sections.back().XBOT) {
    return section_ei(wall, sections.back(), Where::Bottom, depth, phi);
  }
  for (const common::WallSection& s : sections) {
    if (s.XBOT >= depth) return section_ei(wall, s, Where::Inside, depth, phi);
  }
  // Only a depth that is not a number fails every comparison above.
  return section_ei(wall, sections.back(), Where::Bottom, depth, phi);
}

}  // namespace lumbor::wall
