// Soft clay: Matlock's criterion, a cubic-root curve up to a plateau under
// static loading and a degraded curve under cyclic loading.
#include <cmath>
#include <cstddef>
#include <string>

#include "common/angles.h"
#include "common/errors.h"
#include "soil/family.h"

namespace lumbor::soil {
namespace {

// 1/3 rounded to float and widened, so the exponent is close to, not exactly, 1/3.
constexpr double kOneThird = static_cast<double>(0.33333334f);
// Fractions of 8·y50; the last, 1.2, puts the final point at 9.6·y50.
constexpr std::array<double, kSidePoints> kFractions{0.0,  0.00025, 0.0025, 0.0075, 0.02, 0.04,
                                                     0.06, 0.10,    0.15,   0.225,  0.30, 0.40,
                                                     0.50, 0.65,    0.80,   1.0,    1.2};

}  // namespace

SideCurve soft_clay_curve(const CurveRequest& request, CurveState& state) {
  const Profiles& profiles = *request.profiles;
  const bool excavation = request.side == Side::Excavation;
  SideCurve out;
  if (excavation) {
    state.c = strength_at(profiles, request.D);
    state.gamma_average = average_unit_weight(profiles, request.D);
    state.E50 = E50_at(profiles, request.D);
    if (finds_equivalent_depth(request)) {
      state.equivalent_depth = layer_equivalent_depth(
          request, SoilType::SoftClay, state,
          average_strength(profiles, request.layer, request.D, out.warnings));
    }
  }
  const double c = state.c, gamma = state.gamma_average, E50 = state.E50, b = request.b;
  if (!(E50 > 0.0)) {
    throw common::input_error("ERROR -- SOIL LAYER ", request.input_layer(),
                              " (SOFT CLAY) HAS NO STRAIN FACTOR E50 ABOVE 0 AT A CURVE DEPTH");
  }
  const double x = formula_depth(request, state);
  const double Dp = request.properties_depth();
  const double slope_factor = excavation && request.slope > 0.0
                                  ? 1.0 / (1.0 + std::tan(common::radians_by_57(request.slope)))
                                  : 1.0;

  // Example: c = 20, γ = 8, x = 5, b = 1 gives 3 + 2 + 2.5 = 7.5 and pu = 150; without cohesion Np
  // and pu are 0.
  double Np = c > 0.0 ? 3.0 + gamma * x / c + 0.5 * x / b : 0.0;
  Np *= slope_factor;
  double pu = Np <= 9.0 ? Np * c * b : 9.0 * c * b;
  if (request.continuous_wall()) {
    pu = excavation ? (gamma * Dp + 2.0 * c) * b * slope_factor
                    : (backfill_overburden(profiles, Dp) + 2.0 * c) * b;
  }
  const double y50 = 2.5 * E50 * request.w;
  // Example: c = 20, γ = 8, b = 1 gives 120/18 ≈ 6.67; the test also catches NaN and xr = 0 from c
  // = 0, which fall back to b.
  double xr = 6.0 * c * b / (0.5 * c + gamma * b);
  if (!(xr >= 1e-6)) xr = b;

  const auto resistance = [&](double y) {
    const double cubic = 0.5 * pu * std::pow(y / y50, kOneThird);
    // At 8·y50 the cubic root is 2, so the static curve reaches pu without a jump.
    if (!request.cyclic) return y <= 8.0 * y50 ? cubic : pu;
    // At 3·y50 the cubic term is 0.5·3^(1/3) ≈ 0.72·pu; above xr it stays there, below xr it falls
    // linearly to 0.72·pu·x/xr at 15·y50.
    if (y <= 3.0 * y50) return cubic;
    if (x >= xr) return 0.72 * pu;
    const double at_end = 0.72 * pu * x / xr;
    if (y >= 15.0 * y50) return at_end;
    return 0.72 * pu + (at_end - 0.72 * pu) * (y - 3.0 * y50) / (12.0 * y50);
  };
  constexpr double kEpsilon = 1e-14;
  // The secant over a vanishingly small deflection.
  out.initial_modulus = resistance(kEpsilon) / kEpsilon;
  for (std::size_t k = 0; k < kFractions.size(); ++k) {
    const double y = kFractions[k] * 8.0 * y50;
    out.y[k] = y;
    out.p[k] = k == 0 ? 0.0 : resistance(y);
    // Indexes whose deflection falls below the epsilon, as with a tiny y50, are reported.
    if (k > 0 && y < kEpsilon) out.tiny_deflections.push_back(static_cast<int>(k));
  }

  if (excavation) {
    if (request.first_in_layer) {
      state.running_resistance = 0.0;
    } else {
      const double delta = request.D - request.previous_depth;
      if (!request.cyclic) {
        state.running_resistance += pu * delta;
      } else {
        state.running_resistance += 0.72 * pu * delta;
        if (x < xr) state.running_resistance += 0.72 * pu * (x / xr) * delta;
      }
    }
  }
  const Profile& top = profiles.strength;
  // The depth is measured from the first point of the strength profile, or from 0 when that
  // profile is empty.
  out.properties =
      SoftClayProperties{Dp - (top.empty() ? 0.0 : top.front().depth), b, c, gamma, E50};
  return out;
}

}  // namespace lumbor::soil
