// Sand: the criterion of Reese, Cox and Koop, an initial straight line, a
// parabola, a straight line and a plateau, scaled by the empirical factors A
// and B, with the wedge and flow resistances, sloping ground and the passive
// resistance of a continuous wall.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/angles.h"
#include "common/errors.h"
#include "soil/family.h"

namespace lumbor::soil {
namespace {

// Passive coefficient of a continuous wall with wall friction phi/2 against
// ground sloping at theta (radians).
double continuous_wall_coefficient(double phi, double theta, int input_layer) {
  const double delta = 0.5 * phi;
  const double radicand =
      std::sin(delta + phi) * std::sin(phi - theta) / (std::cos(delta) * std::cos(theta));
  if (radicand < 0.0) {
    throw common::input_error("ERROR -- SOIL LAYER ", input_layer,
                              " (SAND): THE SLOPE OF THE EXCAVATION GROUND IS STEEPER THAN THE "
                              "FRICTION ANGLE");
  }
  const double root = 1.0 - std::sqrt(radicand);
  const double cos_phi = std::cos(phi);
  return cos_phi * cos_phi / (std::cos(delta) * root * root);
}

}  // namespace

SideCurve sand_curve(const CurveRequest& request, CurveState& state) {
  const Profiles& profiles = *request.profiles;
  const bool excavation = request.side == Side::Excavation;
  const EffectiveLayer& layer = profiles.layers[static_cast<std::size_t>(request.layer)];
  SideCurve out;
  if (excavation) {
    state.phi = phi_at(profiles, request.D);
    state.gamma_average = average_unit_weight(profiles, request.D);
    if (finds_equivalent_depth(request)) {
      state.equivalent_depth = layer_equivalent_depth(request, SoilType::Sand, state, 0.0);
    }
  }
  const double phi = state.phi, gamma = state.gamma_average, b = request.b, w = request.w;
  const double k = layer.KPY;
  if (!(k > 0.0)) {
    throw common::input_error("ERROR -- SOIL LAYER ", request.input_layer(),
                              " (SAND) HAS NO SUBGRADE MODULUS KPY ABOVE 0");
  }
  // Outside 0 to 90 degrees the wedge turns over and the curve loses its shape.
  if (!(phi >= 0.0 && phi < common::kPi / 2.0)) {
    throw common::input_error("ERROR -- SOIL LAYER ", request.input_layer(),
                              " (SAND): THE FRICTION ANGLE MUST LIE BETWEEN 0 AND 90 DEGREES");
  }
  const double x = formula_depth(request, state);
  const double Dp = request.properties_depth();
  const double theta = excavation ? common::radians(request.slope) : 0.0;

  const SandAngles a = sand_angles(phi);
  const double pst = excavation && std::fabs(theta) > 1e-15
                         ? sand_sloped_wedge(a, phi, gamma, b, x, theta)
                         : sand_wedge(a, phi, gamma, b, x);
  const double psd = sand_flow(a, phi, gamma, b, x);
  double ps = std::min(pst, psd);
  const bool continuous = request.continuous_wall();
  if (continuous) {
    const double Kp = continuous_wall_coefficient(phi, theta, request.input_layer());
    ps = excavation ? gamma * Dp * b * Kp : backfill_overburden(profiles, Dp) * b * Kp;
  }

  const SandFactors factors = sand_factors(x / w, request.cyclic);
  const double pu = factors.A * ps, pm = factors.B * ps;
  double ym = w / 60.0, yu = 3.0 * w / 80.0;
  const double kx = k * x;
  double m = 0.0, n = 0.0, C = 0.0, yk = 2.0 * w;
  const bool resists = pu > 0.0 && pm > 0.0;
  if (x > 0.0 && resists) {
    m = (pu - pm) / (yu - ym);
    n = pm / (m * ym);
    C = pm / std::pow(ym, 1.0 / n);
    yk = std::pow(C / kx, n / (n - 1.0));
  }
  if (yk > yu && kx > 0.0 && resists) {
    // The initial line is so flat that it meets the curve beyond yu: the
    // points are spread over the line up to where it reaches pu.
    ym = (ym / yu) * (pu / kx);
    yk = ym / 10.0;
    yu = pu / kx;
  }
  std::array<double, kSidePoints>& y = out.y;
  y = sand_deflections(yk, ym, yu);
  for (std::size_t i = 0; i < y.size(); ++i) {
    const double yi = y[i];
    double p = 0.0;
    if (resists) {
      if (yi >= ym) {
        p = yi < yu ? pm + m * (yi - ym) : pu;
      } else if (yi <= yk) {
        p = kx * yi;
      } else {
        p = C * std::pow(yi, 1.0 / n);
      }
      p = std::min(p, kx * yi);
    }
    out.p[i] = p;
  }

  if (excavation) {
    if (request.first_in_layer) {
      state.running_resistance = 0.0;
    } else {
      state.running_resistance +=
          0.5 * (state.previous_pu + pu) * (request.D - request.previous_depth);
    }
    if (request.last_in_layer) state.running_resistance += pu * (layer.bottom - request.D);
    state.previous_pu = pu;
  }
  const Profile& top = profiles.phi;
  SandProperties properties;
  properties.depth = Dp - (top.empty() ? 0.0 : top.front().depth);
  properties.b = b;
  properties.phi_degrees = common::degrees(phi);
  properties.gamma_average = gamma;
  properties.A = factors.A;
  properties.B = factors.B;
  properties.continuous = continuous;
  properties.pst = continuous ? ps : pst;
  properties.psd = psd;
  out.properties = properties;
  return out;
}

}  // namespace lumbor::soil
