/*
 * Builds the 17-point p-y curve of silt on either side of the wall. silt_curve reads the soil at
 * the curve depth into the shared CurveState on the excavation side, checks the input and fills a
 * SiltSide. silt_points then joins a frictional part (sand wedge and flow, or the continuous-wall
 * coefficient) with a cohesive part, picks one of three shapes and lays out deflections and
 * resistances. The backfill side uses whatever friction angle, cohesion and unit weight the last
 * excavation-side call left in the state. Excavation-side calls also carry a running ultimate
 * resistance down the layer.
 */
#include "soil/silt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "common/angles.h"
#include "common/errors.h"
#include "soil/family.h"

namespace lumbor::soil {
namespace {

constexpr double kWallFriction = 0.17453333;  // 10 degrees
constexpr double kCosWallFriction = 0.98480768;

// The two frictional resistances of the sand criterion: the wedge, possibly on sloping ground, and
// the flow around the element.
struct Frictional {
  double wedge = 0.0, flow = 0.0;
};

// The wedge and flow resistances of the sand criterion, with pi in double
// precision in this family.
Frictional frictional_resistance(const SiltSide& s) {
  const double phi = s.phi, x = s.x, b = s.b, gamma = s.gamma_a;
  const SandAngles a = sand_angles(phi, common::kPiDouble);
  Frictional out;
  out.wedge = sand_wedge(a, phi, gamma, b, x);
  out.flow = sand_flow(a, phi, gamma, b, x);
  // Only the excavation side with a nonzero slope replaces the wedge; for a negative theta the
  // denominator test below is skipped and the sloped wedge is used.
  if (s.excavation_side && std::fabs(s.theta) > 1e-15) {
    if (sloped_wedge_denominator(a, s.theta) <= 1e-10 && s.theta > 1e-10) {
      // The sloping wedge does not form: the flow around the element governs.
      out.wedge = out.flow;
      return out;
    }
    out.wedge = sand_sloped_wedge(a, phi, gamma, b, x, s.theta);
  }
  return out;
}

}  // namespace

// Kp = cos²phi / (kCosWallFriction·(1 − √radicand)²); for example phi = theta = 0 gives a radicand
// of 0 and Kp = 1/0.98480768 ≈ 1.015.
double silt_continuous_wall_coefficient(double phi, double theta) {
  const double radicand =
      std::sin(phi + kWallFriction) * std::sin(phi - theta) / (kCosWallFriction * std::cos(theta));
  // sin(phi − theta) turns negative once theta exceeds phi; callers test the -1 with < 0.
  if (radicand < 0.0) return -1.0;
  const double root = 1.0 - std::sqrt(radicand);
  const double cos_phi = std::cos(phi);
  return cos_phi * cos_phi / (kCosWallFriction * root * root);
}

SiltCurve silt_points(const SiltSide& s) {
  SiltCurve out;
  const double b = s.b, c = s.c, x = s.x;
  const bool sloped = s.excavation_side && s.theta > 1e-20;
  // A 45 degree slope gives tan = 1 and halves the cohesive part; the backfill side and flat
  // ground keep 1.
  const double slope_factor = sloped ? 1.0 / (1.0 + std::tan(s.theta)) : 1.0;

  const Frictional friction = frictional_resistance(s);
  out.pst = friction.wedge;
  out.psd = friction.flow;
  // Spacing ratios below 1.1 take the continuous-wall coefficient: γ·Dp·Kp on the excavation side,
  // the overburden σv·Kp on the backfill side.
  if (s.r < 1.1) {
    const double Kp = silt_continuous_wall_coefficient(s.phi, s.excavation_side ? s.theta : 0.0);
    if (Kp < 0.0) throw std::domain_error("slope steeper than the friction angle");
    out.p_phi = s.excavation_side ? b * s.gamma_a * s.Dp * Kp : s.sigma_v * Kp * b;
    out.pc = 2.0 * c * b * std::sqrt(Kp) * slope_factor;
  } else {
    out.p_phi = std::min(out.pst, out.psd);
    // Without cohesion the bearing factor has no meaning and the clay part is 0.
    const double Np = c > 0.0 ? (s.gamma_a * x / c + 3.0 + 0.5 * x / b) * slope_factor : 0.0;
    out.pc = Np >= 9.0 ? 9.0 * c * b : Np * c * b;
  }
  // A and B scale only the frictional part; the cohesive part is added in full to both.
  out.pu = s.A * out.p_phi + out.pc;
  out.pm = s.B * out.p_phi + out.pc;

  // For w = 1, ym ≈ 0.0167 and yu = 0.0375, a ratio ym/yu of 4/9.
  double ym = s.w / 60.0, yu = 3.0 * s.w / 80.0;
  const double pu = out.pu, pm = out.pm, kx = s.k * x;
  // Without depth, a modulus or a positive pm every p stays 0 on the sand deflections, with yk
  // left at 2·w.
  const bool resists = x > 0.0 && kx > 0.0 && pm > 0.0;
  // The parabola p = C·y^(1/n) through (ym, pm) with the slope m of the
  // straight segment there; 1/n stays finite when pu = pm (no friction).
  double m = 0.0, inv_n = 0.0, C = 0.0, yk = 2.0 * s.w;
  // yk is where kx·y meets the parabola: kx·y = C·y^(1/n) gives y^(1 − 1/n) = C/kx. With pu = pm,
  // m and 1/n are 0, C = pm and yk = pm/kx.
  if (resists) {
    m = (pu - pm) / (yu - ym);
    inv_n = std::fabs(m) * ym / pm;
    C = pm / std::pow(ym, inv_n);
    yk = std::pow(C / kx, 1.0 / (1.0 - inv_n));
  }
  std::array<double, 17>& y = out.y;
  double yi = 0.0, yp = 0.0;
  out.shape = SiltShape::SandShape;
  // When yk is outside [0, ym) or NaN, the initial line meets the straight segment at yi (from
  // kx·y = pm + m·(y − ym)) or the plateau at yp = pu/kx; if neither test holds the sand shape
  // stays.
  if (resists && !(yk >= 0.0 && yk < ym)) {
    yi = (pm - ym * m) / (kx - m);
    yp = pu / kx;
    if (yi >= ym && yi < yu) {
      out.shape = SiltShape::Trilinear;
    } else if (yu <= yp) {
      out.shape = SiltShape::Bilinear;
    }
  }

  switch (out.shape) {
    case SiltShape::SandShape: {
      if (resists && yk > yu) {
        // The initial line meets the curve beyond yu: the points are spread
        // over the line up to where it reaches pu.
        ym = (ym / yu) * (pu / kx);
        yk = ym / 10.0;
        yu = pu / kx;
      }
      y = sand_deflections(yk, ym, yu);
      for (std::size_t i = 0; i < y.size(); ++i) {
        const double yy = y[i];
        double p = 0.0;
        if (resists) {
          if (yy >= ym) {
            p = yy < yu ? pm + m * (yy - ym) : pu;
          } else if (yy <= yk) {
            p = kx * yy;
          } else {
            p = C * std::pow(yy, inv_n);
          }
          // The cap keeps each point on or below the initial line kx·y.
          p = std::min(p, kx * yy);
        }
        out.p[i] = p;
      }
      break;
    }
    case SiltShape::Trilinear: {
      // y[0..8] are yi times these eighths, so the points at indexes 7 and 8 both sit at yi;
      // y[9..13] split yi to yu into sixths.
      constexpr std::array<double, 9> kEighths = {0, 1, 2, 3, 4, 5, 7, 8, 8};
      for (std::size_t i = 0; i < kEighths.size(); ++i) y[i] = yi * (kEighths[i] / 8.0);
      for (std::size_t j = 1; j <= 5; ++j) {
        y[8 + j] = yi + static_cast<double>(j) * (yu - yi) / 6.0;
      }
      y[14] = yu;
      y[15] = 1.1 * yu;
      y[16] = 1.2 * yu;
      for (std::size_t i = 0; i < y.size(); ++i) {
        const double yy = y[i];
        // The curve is continuous at yi because kx·yi = pm + m·(yi − ym).
        const double p = yy <= yi ? kx * yy : yy <= yu ? kx * yi + m * (yy - yi) : pu;
        out.p[i] = std::min(p, kx * yy);
      }
      break;
    }
    case SiltShape::Bilinear: {
      // Thirteen equal steps up to yp, where kx·y reaches pu, then four points out to 1.2·yp on
      // the plateau.
      for (std::size_t j = 0; j <= 12; ++j) y[j] = yp * (static_cast<double>(j) / 12.0);
      y[13] = 1.05 * yp;
      y[14] = 1.1 * yp;
      y[15] = 1.15 * yp;
      y[16] = 1.2 * yp;
      for (std::size_t i = 0; i < y.size(); ++i) {
        out.p[i] = std::min(y[i] <= yp ? kx * y[i] : pu, kx * y[i]);
      }
      break;
    }
  }
  // These are the rescaled values when the sand shape was spread over the initial line.
  out.ym = ym;
  out.yu = yu;
  return out;
}

}  // namespace lumbor::soil

namespace lumbor::soil {

SideCurve silt_curve(const CurveRequest& request, CurveState& state) {
  const Profiles& profiles = *request.profiles;
  const bool excavation = request.side == Side::Excavation;
  const EffectiveLayer& layer = profiles.layers[static_cast<std::size_t>(request.layer)];
  SideCurve out;
  if (excavation) {
    state.phi = phi_at(profiles, request.D);
    state.gamma_average = average_unit_weight(profiles, request.D);
    state.c = strength_at(profiles, request.D);
    if (finds_equivalent_depth(request)) {
      state.equivalent_depth = layer_equivalent_depth(request, SoilType::Silt, state, 0.0);
    }
  }
  const std::string name =
      "ERROR -- SOIL LAYER " + std::to_string(request.input_layer()) + " (SILT)";
  // The negated tests also reject NaN.
  if (!(layer.KPY > 0.0)) throw common::input_error(name, " HAS NO SUBGRADE MODULUS KPY ABOVE 0");
  // Outside 0 to 90 degrees the wedge turns over and the curve loses its shape.
  if (!(state.phi >= 0.0 && state.phi < common::kPiDouble / 2.0)) {
    throw common::input_error(name, ": THE FRICTION ANGLE MUST LIE BETWEEN 0 AND 90 DEGREES");
  }
  const double Dp = depth_below_profile_top(request);

  SiltSide side;
  side.excavation_side = excavation;
  side.phi = state.phi;
  side.c = state.c;
  side.gamma_a = state.gamma_average;
  side.b = request.b;
  side.w = request.w;
  side.x = formula_depth(request, state);
  side.Dp = Dp;
  side.k = layer.KPY;
  side.r = request.spacing_ratio;
  side.theta = excavation ? common::radians(request.slope, common::kPiDouble) : 0.0;
  // Reports the slope with the layer's name as an input error before silt_points is reached.
  if (request.continuous_wall()) {
    if (silt_continuous_wall_coefficient(side.phi, side.theta) < 0.0) {
      throw common::input_error(name,
                                ": THE SLOPE OF THE EXCAVATION GROUND IS STEEPER THAN THE "
                                "FRICTION ANGLE");
    }
    // Only the backfill side of a continuous wall needs the overburden σv.
    if (!excavation) side.sigma_v = backfill_overburden(profiles, request.properties_depth());
  }
  // The sand factors are read at x/w, the same width that sets ym and yu.
  const SandFactors factors = sand_factors(side.x / side.w, request.cyclic);
  side.A = factors.A;
  side.B = factors.B;
  const SiltCurve curve = silt_points(side);
  out.y = curve.y;
  out.p = curve.p;

  if (excavation) {
    // The layer resists with its ultimate resistance, frictional and cohesive.
    if (request.first_in_layer) {
      state.running_resistance = 0.0;
    } else {
      // Trapezoid step: pu of 100 at D = 2 and 140 at D = 3 add 120·1 = 120.
      state.running_resistance +=
          0.5 * (state.previous_pu + curve.pu) * (request.D - request.previous_depth);
    }
    // The last curve carries its pu down to the layer bottom: pu 150 at D = 4 with the bottom at 5
    // adds 150.
    if (request.last_in_layer) state.running_resistance += curve.pu * (layer.bottom - request.D);
    state.previous_pu = curve.pu;
  }
  // The friction angle is held in radians converted with pi as 3.1416.
  const double degrees = common::degrees(state.phi);
  out.properties = SiltProperties{Dp,        request.b, degrees,  state.gamma_average,
                                  factors.A, factors.B, curve.pc, curve.p_phi};
  return out;
}

}  // namespace lumbor::soil
