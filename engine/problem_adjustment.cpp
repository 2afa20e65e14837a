#include "engine/problem_adjustment.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/errors.h"
#include "common/limits.h"

namespace lumbor::engine {
namespace {

// Degrees per radian as the earth pressure and the curves turn angles
// (single precision): the reduced angle then has exactly tan(phi)/F there.
const double kDegreesPerRadian = static_cast<double>(57.2958f);

void reduce(common::SoilValues& v, double F) {
  v.strength /= F;
  if (v.phi != 0.0) v.phi = std::atan(std::tan(v.phi / kDegreesPerRadian) / F) * kDegreesPerRadian;
}

// The value at depth `to` of a quantity linear from `top` at `z0` to `bottom`
// at `z1`, never below zero (a falling strength does not turn negative).
double carried_on(double top, double bottom, double z0, double z1, double to) {
  if (z1 <= z0) return bottom;
  return std::max(0.0, top + (bottom - top) * (to - z0) / (z1 - z0));
}

}  // namespace

void move_tip_of_grid(common::Control& control, const ProblemAdjustment& adjustment) {
  if (adjustment.tip_increments == 0) return;
  const long long moved = static_cast<long long>(control.NINC) + adjustment.tip_increments;
  if (moved < 1 || moved > common::kMaxIncrements) {
    throw common::InputError("ERROR -- THE MOVED TIP LEAVES " + std::to_string(moved) +
                             " INCREMENTS, OUTSIDE 1 TO " + std::to_string(common::kMaxIncrements) +
                             common::at_line(control.record_2_line));
  }
  control.NINC = static_cast<int>(moved);
  control.HWALL += adjustment.tip_increments * control.HINC;
}

void move_tip_of_wall(common::Wall& wall, const common::Control& control,
                      const ProblemAdjustment& adjustment) {
  if (adjustment.tip_increments == 0 || wall.sections.empty()) return;
  // Section depths are in feet in English units, in metres in SI.
  const double increment = control.IUNIT == 1 ? control.HINC / 12.0 : control.HINC;
  common::WallSection& last = wall.sections.back();
  const double bottom = last.XBOT + adjustment.tip_increments * increment;
  if (!(bottom > last.XTOP)) {
    throw common::InputError("ERROR -- THE MOVED TIP LIES ABOVE THE TOP OF WALL SECTION " +
                             std::to_string(wall.sections.size()));
  }
  last.XBOT = bottom;
}

bool adjust_soil(common::Soil& soil, const common::Stations& stations,
                 const ProblemAdjustment& adjustment) {
  if (soil.layers.empty()) return false;
  if (adjustment.tip_increments > 0) {
    const double needed = stations.length + 2.0 * stations.h;
    common::SoilLayer& deepest = soil.layers.back();
    if (deepest.XLAY < needed) {
      const double top = soil.layers.size() > 1 ? soil.layers[soil.layers.size() - 2].XLAY : 0.0;
      common::SoilValues& b = deepest.bottom;
      const common::SoilValues& t = deepest.top;
      double* values[] = {&b.gamma, &b.strength, &b.phi, &b.E50, &b.KPY, &b.sixth};
      const double tops[] = {t.gamma, t.strength, t.phi, t.E50, t.KPY, t.sixth};
      for (std::size_t i = 0; i < 6; ++i) {
        *values[i] = carried_on(tops[i], *values[i], top, deepest.XLAY, needed);
      }
      deepest.XLAY = needed;
    }
  }
  const double F = adjustment.strength_divisor;
  if (!(F > 0.0) || !std::isfinite(F)) {
    throw common::InputError(
        "ERROR -- THE STRENGTHS CANNOT BE DIVIDED BY A FACTOR THAT IS NOT A POSITIVE NUMBER");
  }
  if (F == 1.0) return false;
  for (common::SoilLayer& layer : soil.layers) {
    reduce(layer.top, F);
    reduce(layer.bottom, F);
  }
  return true;
}

}  // namespace lumbor::engine
