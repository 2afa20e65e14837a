/*
 * Builds the 17-point p-y curve of stiff clay without free water. stiff_clay_dry_curve reads
 * strength, unit weight and E50 into the shared CurveState on the excavation side, keeps the
 * running mean strength through stiff_clay_average_strength, checks E50 and the cycle count, then
 * hands a StiffClayDrySide to stiff_clay_dry_points. That function picks the ultimate resistance
 * and samples the fourth-root curve. The backfill side uses the values the last excavation-side
 * call left in the state.
 */
#include "soil/stiff_clay_dry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/angles.h"
#include "common/errors.h"
#include "soil/family.h"
#include "soil/stiff_clay_free_water.h"

namespace lumbor::soil {
namespace {

// Fractions of 16·y50 at which the points up to the plateau lie.
constexpr std::array<double, 14> kFractions = {0.00001, 0.00005, 0.0001, 0.0005, 0.001, 0.005, 0.01,
                                               0.025,   0.05,    0.075,  0.1,    0.25,  0.5,   1.0};

}  // namespace

StiffClayDryCurve stiff_clay_dry_points(const StiffClayDrySide& s) {
  StiffClayDryCurve out;
  const bool sloped = s.excavation_side && s.theta > 1e-20;
  const double slope_factor = sloped ? 1.0 / (1.0 + std::tan(s.theta)) : 1.0;

  // The wedge resistance from the average strength ca, reduced on sloping excavation ground.
  out.pw = (3.0 * s.ca * s.b + s.gamma_a * s.b * s.x + 0.5 * s.ca * s.x) * slope_factor;
  if (s.r >= 1.1) {
    // Spaced elements take the lesser of the wedge and the flow limit 9·c·b.
    out.pu = std::min(out.pw, 9.0 * s.c * s.b);
  } else if (s.excavation_side) {
    // A continuous wall: the passive-type resistance of the soil in front of it.
    out.pu = (s.gamma_a * s.Dp + 2.0 * s.c) * s.b * slope_factor;
  } else {
    out.pu = (2.0 * s.c + s.sigma_v) * s.b;
  }

  // Under static loading the curve is the one of a single cycle.
  const double log_cycles = s.cyclic ? std::log10(s.cycles) : 0.0;
  // ye is the last deflection: one cycle or static loading gives 1.25·16·y50 = 20·y50; 100 cycles
  // give log 2 and 1.25·35.2 = 44·y50.
  const double ye = 1.25 * s.y50 * (16.0 + 9.6 * log_cycles);
  // Cyclic loading stretches the curve: 100 cycles give 2.2·y50.
  const double y50_effective = (1.0 + 0.6 * log_cycles) * s.y50;
  const double pu = out.pu, y50 = s.y50;
  const bool cyclic = s.cyclic;
  const auto resistance = [pu, y50, y50_effective, cyclic](double y) {
    // 16^0.25 = 2, so the static curve reaches pu exactly at 16·y50.
    if (!cyclic) return y <= 16.0 * y50 ? 0.5 * pu * std::pow(y / y50, 0.25) : pu;
    // The cyclic curve has no fixed end point; the min holds it at pu.
    return std::min(0.5 * pu * std::pow(y / y50_effective, 0.25), pu);
  };

  const double y16 = 16.0 * s.y50;
  out.y[0] = 0.0;
  // y[1..14] are the fractions of 16·y50, the last at 16·y50 itself; y[15] lies halfway to ye.
  for (std::size_t i = 0; i < kFractions.size(); ++i) out.y[i + 1] = kFractions[i] * y16;
  out.y[15] = (y16 + ye) / 2.0;
  out.y[16] = ye;
  out.p[0] = 0.0;
  for (std::size_t i = 1; i < 17; ++i) out.p[i] = resistance(out.y[i]);
  constexpr double kEpsilon = 1e-14;
  // The secant over a vanishingly small deflection.
  out.initial_modulus = resistance(kEpsilon) / kEpsilon;
  return out;
}

}  // namespace lumbor::soil

namespace lumbor::soil {
namespace {}  // namespace

SideCurve stiff_clay_dry_curve(const CurveRequest& request, CurveState& state) {
  const Profiles& profiles = *request.profiles;
  const bool excavation = request.side == Side::Excavation;
  SideCurve out;
  if (excavation) {
    const double c = strength_at(profiles, request.D);
    state.gamma_average = average_unit_weight(profiles, request.D);
    state.E50 = E50_at(profiles, request.D);
    state.c_average = stiff_clay_average_strength(request, state, c, out.warnings);
    state.c = c;
    if (finds_equivalent_depth(request)) {
      state.equivalent_depth = layer_equivalent_depth(
          request, SoilType::StiffClayWithoutFreeWater, state,
          average_strength(profiles, request.layer, request.D, out.warnings));
    }
  }
  require_strain_factor(request, state.E50, "STIFF CLAY WITHOUT FREE WATER");
  if (request.cyclic && !(request.cycles >= 1.0)) {
    // Fewer than one cycle has no meaning and turns the logarithm of the
    // cycles negative, down to curves that go backwards.
    throw common::input_error("ERROR -- SOIL LAYER ", request.input_layer(),
                              " (STIFF CLAY WITHOUT FREE WATER): THE NUMBER OF LOAD CYCLES "
                              "MUST BE AT LEAST 1");
  }
  const double Dp = depth_below_profile_top(request);

  StiffClayDrySide side;
  side.excavation_side = excavation;
  side.cyclic = request.cyclic;
  side.cycles = request.cycles;
  side.c = state.c;
  side.ca = state.c_average;
  side.gamma_a = state.gamma_average;
  // The 2.5 factor is applied here; the free-water family uses E50·w.
  side.y50 = 2.5 * state.E50 * request.w;
  side.b = request.b;
  side.x = formula_depth(request, state);
  side.Dp = Dp;
  side.r = request.spacing_ratio;
  side.theta = excavation ? common::radians_by_57(request.slope) : 0.0;
  if (!excavation && request.continuous_wall()) {
    side.sigma_v = backfill_overburden(profiles, request.properties_depth());
  }
  const StiffClayDryCurve curve = stiff_clay_dry_points(side);
  out.y = curve.y;
  out.p = curve.p;
  out.initial_modulus = curve.initial_modulus;

  if (excavation) {
    // The first curve of a layer resets the sum; later curves add the trapezoid of pu over the
    // depth step, with no extension to the layer bottom.
    if (request.first_in_layer) {
      state.running_resistance = 0.0;
    } else {
      state.running_resistance +=
          0.5 * (state.previous_pu + curve.pu) * (request.D - request.previous_depth);
    }
    state.previous_pu = curve.pu;
  }
  out.properties = StiffClayProperties{
      false, Dp, request.b, state.c, state.c_average, state.gamma_average, state.E50};
  return out;
}

}  // namespace lumbor::soil
