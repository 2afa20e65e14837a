#include "soil/stiff_clay_dry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace lumbor::soil {
namespace {

// Fractions of 16·y50 at which the points up to the plateau lie.
constexpr std::array<double, 14> kFractions = {0.00001, 0.00005, 0.0001, 0.0005, 0.001,
                                               0.005,   0.01,    0.025,  0.05,   0.075,
                                               0.1,     0.25,    0.5,    1.0};

}  // namespace

StiffClayDryCurve stiff_clay_dry_curve(const StiffClayDrySide& s) {
  StiffClayDryCurve out;
  const bool sloped = s.excavation_side && s.theta > 1e-20;
  const double slope_factor = sloped ? 1.0 / (1.0 + std::tan(s.theta)) : 1.0;

  out.pw = (3.0 * s.ca * s.b + s.gamma_a * s.b * s.x + 0.5 * s.ca * s.x) * slope_factor;
  if (s.r >= 1.1) {
    out.pu = std::min(out.pw, 9.0 * s.c * s.b);
  } else if (s.excavation_side) {
    // A continuous wall: the passive-type resistance of the soil in front of it.
    out.pu = (s.gamma_a * s.Dp + 2.0 * s.c) * s.b * slope_factor;
  } else {
    out.pu = (2.0 * s.c + s.sigma_v) * s.b;
  }

  // Under static loading the curve is the one of a single cycle.
  const double log_cycles = s.cyclic ? std::log10(s.cycles) : 0.0;
  const double ye = 1.25 * s.y50 * (16.0 + 9.6 * log_cycles);
  const double y50_effective = (1.0 + 0.6 * log_cycles) * s.y50;
  const double pu = out.pu, y50 = s.y50;
  const bool cyclic = s.cyclic;
  const auto resistance = [pu, y50, y50_effective, cyclic](double y) {
    if (!cyclic) return y <= 16.0 * y50 ? 0.5 * pu * std::pow(y / y50, 0.25) : pu;
    return std::min(0.5 * pu * std::pow(y / y50_effective, 0.25), pu);
  };

  const double y16 = 16.0 * s.y50;
  out.y[0] = 0.0;
  for (std::size_t i = 0; i < kFractions.size(); ++i) out.y[i + 1] = kFractions[i] * y16;
  out.y[15] = (y16 + ye) / 2.0;
  out.y[16] = ye;
  out.p[0] = 0.0;
  for (std::size_t i = 1; i < 17; ++i) out.p[i] = resistance(out.y[i]);
  constexpr double kEpsilon = 1e-14;
  out.initial_modulus = resistance(kEpsilon) / kEpsilon;
  return out;
}

}  // namespace lumbor::soil
