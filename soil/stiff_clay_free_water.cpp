/*
 * Builds the 17-point p-y curve of stiff clay below free water, plus helpers that the dry stiff
 * clay also calls. stiff_clay_free_water_curve fills the CurveState on the excavation side, checks
 * E50 and KPY, and hands a StiffClayFreeWaterSide to stiff_clay_free_water_points. That function
 * takes As and Ac from the depth tables, picks the ultimate resistance pc, and samples the static
 * or cyclic curve under the initial line k·x·y. stiff_clay_average_strength keeps a running
 * trapezoid in the state, so callers overwrite state.c only after calling it.
 */
#include "soil/stiff_clay_free_water.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/angles.h"
#include "common/errors.h"

namespace lumbor::soil {
namespace {

// Linear interpolation in a table with nodes at 0, 1, 2, ...; the last interval
// is extended beyond the last node.
template <std::size_t N>
double unit_spaced_lookup(const std::array<double, N>& table, double t) {
  const double last = static_cast<double>(N - 1);
  const double clamped = std::clamp(t, 0.0, last);
  std::size_t i = static_cast<std::size_t>(clamped);
  // Keeps i + 1 inside the table when t reaches the last node.
  if (i >= N - 1) i = N - 2;
  // f uses the unclamped t, so beyond the last node the last interval is extended, and below 0 the
  // first. kAs at 2.5 gives 0.55 + 0.5·0.04 = 0.57; at 7, i = 4 and f = 3 give 0.6.
  const double f = t - static_cast<double>(i);
  return table[i] + f * (table[i + 1] - table[i]);
}

constexpr std::array<double, 6> kAs = {0.223, 0.46, 0.55, 0.59, 0.6, 0.6};
constexpr std::array<double, 4> kAc = {0.2, 0.29, 0.3, 0.3};

// Fractions of As·y50 (static) and of yp (cyclic) at which the points lie.
constexpr std::array<double, 17> kStaticSteps = {0.0, 0.5, 1.0, 1.5, 2.0,  2.5,  3.0,  3.5,  4.0,
                                                 4.5, 5.0, 5.5, 6.0, 10.0, 14.0, 18.0, 200.0};
constexpr std::array<double, 17> kCyclicSteps = {0.0,  0.05, 0.10, 0.15, 0.20, 0.25,
                                                 0.30, 0.35, 0.40, 0.45, 0.50, 0.55,
                                                 0.60, 1.0,  1.4,  1.8,  20.0};

// Square root up to As·y50, softening to 6·As·y50 where 0.055·5^1.25 ≈ 0.411 meets the next piece,
// a linear drop of 0.0625·pc per y50 to 18·As·y50, then the constant residual that piece ends on.
double static_resistance(double y, double pc, double As, double y50) {
  const double Asy50 = As * y50;
  if (y <= Asy50) return 0.5 * pc * std::sqrt(y / y50);
  if (y <= 6.0 * Asy50) {
    return pc * (0.5 * std::sqrt(y / y50) - 0.055 * std::pow(y / Asy50 - 1.0, 1.25));
  }
  if (y <= 18.0 * Asy50) {
    return 0.5 * pc * std::sqrt(6.0 * As) - 0.411 * pc - 0.0625 * pc * (y - 6.0 * Asy50) / y50;
  }
  return 0.5 * pc * std::sqrt(6.0 * As) - 0.75 * As * pc - 0.411 * pc;
}

double cyclic_resistance(double y, double pc, double Ac, double yp, double y50) {
  if (y <= 0.6 * yp) {
    // A bell that is 0 at y = 0 and peaks at Ac·pc at 0.45·yp; at 0.6·yp, (1/3)^2.5 ≈ 0.064 gives
    // 0.936·Ac·pc, where the next piece starts.
    return Ac * pc * (1.0 - std::pow(std::abs((y - 0.45 * yp) / (0.45 * yp)), 2.5));
  }
  if (y <= 1.8 * yp) return 0.936 * Ac * pc - 0.085 * pc * (y - 0.6 * yp) / y50;
  // The value of the falling line at 1.8·yp: 0.085·1.2 = 0.102.
  return 0.936 * Ac * pc - 0.102 * pc * yp / y50;
}

}  // namespace

double stiff_clay_As(double x_over_b) { return unit_spaced_lookup(kAs, x_over_b); }
double stiff_clay_Ac(double x_over_b) { return unit_spaced_lookup(kAc, x_over_b); }

StiffClayFreeWaterCurve stiff_clay_free_water_points(const StiffClayFreeWaterSide& s) {
  StiffClayFreeWaterCurve out;
  // Both factors are read at Dp/b, not at x/b.
  out.As = stiff_clay_As(s.Dp / s.b);
  out.Ac = stiff_clay_Ac(s.Dp / s.b);
  const bool sloped = s.excavation_side && s.theta > 1e-20;
  const double slope_factor = sloped ? 1.0 / (1.0 + std::tan(s.theta)) : 1.0;

  out.pw = ((2.0 * s.ca + s.gamma_a * s.x) * s.b + 2.83 * s.ca * s.x) * slope_factor;
  if (s.r >= 1.1) {
    // Spaced elements take the lesser of the wedge and the flow limit 11·c·b.
    out.pc = std::min(out.pw, 11.0 * s.c * s.b);
  } else if (s.excavation_side) {
    // A continuous wall: the passive-type resistance of the soil in front of it.
    out.pc = (2.0 * s.c + s.gamma_a * s.Dp) * s.b * slope_factor;
  } else {
    out.pc = (2.0 * s.c + s.sigma_v) * s.b;
  }

  const double kx = s.k * s.x;
  // yp, the cyclic reference deflection, scales with As.
  const double yp = 4.1 * out.As * s.y50;
  for (std::size_t i = 0; i < 17; ++i) {
    double y = 0.0, p = 0.0;
    if (s.cyclic) {
      y = kCyclicSteps[i] * yp;
      p = cyclic_resistance(y, out.pc, out.Ac, yp, s.y50);
    } else {
      // Static points reach 200·As·y50, cyclic points 20·yp.
      y = kStaticSteps[i] * out.As * s.y50;
      p = i == 0 ? 0.0 : static_resistance(y, out.pc, out.As, s.y50);
    }
    out.y[i] = y;
    // Every point is capped by the initial line kx·y.
    out.p[i] = std::min(p, kx * y);
  }
  return out;
}

double stiff_clay_free_water_shape(double As, double Ac, bool cyclic) {
  // Each value is the residual plateau over pc: static 0.5·√(6·As) − 0.411 − 0.75·As with 0.5·√6 ≈
  // 1.225; cyclic 0.936·Ac − 0.102·4.1·As ≈ 0.936·Ac − 0.418·As.
  return cyclic ? 0.936 * Ac - 0.418 * As : 1.225 * std::sqrt(As) - 0.411 - 0.75 * As;
}

}  // namespace lumbor::soil

namespace lumbor::soil {
namespace {}  // namespace

double stiff_clay_average_strength(const CurveRequest& request, CurveState& state, double c,
                                   std::vector<StrengthWarning>& warnings) {
  // The first layer ignores the state and averages the profile from its top to D.
  if (request.layer == 0) return average_strength(*request.profiles, 0, request.D, warnings);
  if (request.first_in_layer) {
    state.strength_integral = 0.0;
    state.first_depth = request.D;
    return c;
  }
  // state.c still holds the strength at the previous curve of the layer.
  state.strength_integral += 0.5 * (state.c + c) * (request.D - request.previous_depth);
  const double length = request.D - state.first_depth;
  // A length of zero or less, as with a repeated depth, falls back to c.
  return length > 0.0 ? state.strength_integral / length : c;
}

void require_strain_factor(const CurveRequest& request, double E50, const char* family) {
  if (!(E50 > 0.0)) {
    throw common::input_error("ERROR -- SOIL LAYER ", request.input_layer(), " (", family,
                              ") HAS NO STRAIN FACTOR E50 ABOVE 0 AT A CURVE DEPTH");
  }
}

SideCurve stiff_clay_free_water_curve(const CurveRequest& request, CurveState& state) {
  const Profiles& profiles = *request.profiles;
  const bool excavation = request.side == Side::Excavation;
  const EffectiveLayer& layer = profiles.layers[static_cast<std::size_t>(request.layer)];
  SideCurve out;
  if (excavation) {
    const double c = strength_at(profiles, request.D);
    state.gamma_average = average_unit_weight(profiles, request.D);
    state.E50 = E50_at(profiles, request.D);
    state.c_average = stiff_clay_average_strength(request, state, c, out.warnings);
    state.c = c;
    if (finds_equivalent_depth(request)) {
      state.equivalent_depth = layer_equivalent_depth(
          request, SoilType::StiffClayWithFreeWater, state,
          average_strength(profiles, request.layer, request.D, out.warnings));
    }
  }
  require_strain_factor(request, state.E50, "STIFF CLAY WITH FREE WATER");
  if (!(layer.KPY > 0.0)) {
    throw common::input_error("ERROR -- SOIL LAYER ", request.input_layer(),
                              " (STIFF CLAY WITH FREE WATER) HAS NO SUBGRADE MODULUS KPY ABOVE 0");
  }
  const double Dp = depth_below_profile_top(request);

  StiffClayFreeWaterSide side;
  side.excavation_side = excavation;
  side.cyclic = request.cyclic;
  side.c = state.c;
  side.ca = state.c_average;
  side.gamma_a = state.gamma_average;
  // y50 is E50·w, without the 2.5 factor of the other clays.
  side.y50 = state.E50 * request.w;
  side.b = request.b;
  side.x = formula_depth(request, state);
  side.Dp = Dp;
  side.k = layer.KPY;
  side.r = request.spacing_ratio;
  side.theta = excavation ? common::radians_by_57(request.slope) : 0.0;
  if (!excavation && request.continuous_wall()) {
    side.sigma_v = backfill_overburden(profiles, request.properties_depth());
  }
  const StiffClayFreeWaterCurve curve = stiff_clay_free_water_points(side);
  out.y = curve.y;
  out.p = curve.p;

  if (excavation) {
    const double shape = stiff_clay_free_water_shape(curve.As, curve.Ac, request.cyclic);
    if (request.first_in_layer) {
      state.running_resistance = 0.0;
    } else {
      // The trapezoid of pc is scaled by the residual fraction from stiff_clay_free_water_shape.
      state.running_resistance +=
          0.5 * (state.previous_pu + curve.pc) * shape * (request.D - request.previous_depth);
    }
    // previous_pu holds pc, the value the next trapezoid averages with.
    state.previous_pu = curve.pc;
  }
  out.properties = StiffClayProperties{
      true, Dp, request.b, state.c, state.c_average, state.gamma_average, state.E50};
  return out;
}

}  // namespace lumbor::soil
