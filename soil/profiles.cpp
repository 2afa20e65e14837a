/*
 * Reads the soil profiles at a depth and builds the quantities the p-y families compute from.
 * These are the interpolated strength, friction angle and E50, the average unit weight and
 * strength, and the backfill overburden. It also gives the sand wedge and flow resistances with
 * their factor tables, the 17 sand deflections and a layer's equivalent depth. Strength and
 * friction-angle lookups below a profile's last point throw ProfileExceeded, while E50 gives 0.
 * equivalent_depth adds up a layer's resistance per length from its top until it matches the
 * target resistance of the layers above, in closed form through clay_root or step by step.
 */
#include "soil/profiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace lumbor::soil {
namespace {

constexpr double kPresent = 1e-20;  // a profile value at least this is taken as given

// Linear interpolation in a table of equally meaningful nodes, the first and
// last intervals extended beyond the ends.
template <std::size_t N>
double table_lookup(const std::array<double, N>& nodes, const std::array<double, N>& values,
                    double x) {
  // Example with the static A table of sand_factors at x = 0.75: the loop stops at i = 2 and t =
  // 0.5, giving 2.48 + 0.5 × (2.11 − 2.48) = 2.295. Past the last node, i stops at N − 1 and the
  // last interval is extended, so x = 7 gives 0.88.
  std::size_t i = 1;
  while (i < N - 1 && x > nodes[i]) ++i;
  const double t = (x - nodes[i - 1]) / (nodes[i] - nodes[i - 1]);
  return values[i - 1] + t * (values[i] - values[i - 1]);
}

enum class Tie { LowerLayer, Mean };

// The value of a profile at a depth. At a layer boundary the strength takes
// the lower layer's value; friction angle and E50 take the mean of the two.
// Returns false when the depth lies below the last point.
bool lookup(const Profile& profile, double depth, Tie tie, double& value) {
  // A profile with fewer than two points finds nothing. A depth above the second point
  // interpolates on the first interval, which is extended above the first point.
  const std::size_t n = profile.size();
  for (std::size_t i = 1; i < n; ++i) {
    const ProfilePoint& here = profile[i];
    if (here.depth < depth) continue;
    if (depth < here.depth) {
      const ProfilePoint& above = profile[i - 1];
      const double span = here.depth - above.depth;
      value = span > 0.0 ? above.value + (depth - above.depth) * (here.value - above.value) / span
                         : here.value;
      return true;
    }
    // A boundary appears as two points at the same depth. Example: points (3, 20) and (3, 40) at
    // depth 3 give 40 under LowerLayer and 30 under Mean. A value below kPresent counts as
    // missing, and the other value is used.
    if (i + 1 < n && profile[i + 1].depth == depth) {
      const double lower = profile[i + 1].value;
      if (tie == Tie::LowerLayer) {
        value = lower >= kPresent ? lower : here.value;
      } else if (here.value >= kPresent && lower >= kPresent) {
        value = 0.5 * (here.value + lower);
      } else if (lower >= kPresent) {
        value = lower;
      } else {
        value = here.value;
      }
      return true;
    }
    value = here.value;
    return true;
  }
  return false;
}

// The depth at which the wedge and the flow resistances meet: both are
// gamma*x times a term linear in x, so the meeting depth is where the
// terms are equal.
double meeting_depth(const SandAngles& a, double phi, double b) {
  const double tan_phi = std::tan(phi), tan_beta = std::tan(a.beta);
  const double tan_bp = std::tan(a.beta - phi), tan_alpha = std::tan(a.alpha);
  const double sin_beta = std::sin(a.beta);
  // sand_wedge is gamma·x times (slope·x + b·(tanβ/tan(β−φ) − Ka)) and sand_flow is gamma·x times
  // b·flow_term, so they meet at x = b(flow_term − tanβ/tan(β−φ) + Ka)/slope.
  const double slope = a.K0 * tan_phi * sin_beta / (tan_bp * std::cos(a.alpha)) +
                       tan_beta / tan_bp * tan_beta * tan_alpha +
                       a.K0 * tan_beta * (tan_phi * sin_beta - tan_alpha);
  const double flow_term =
      a.Ka * (std::pow(tan_beta, 8) - 1.0) + a.K0 * tan_phi * std::pow(tan_beta, 4);
  const double xm = b * (flow_term - tan_beta / tan_bp + a.Ka) / slope;
  // A depth that is not finite or not positive gives 0, so stepped_depth then takes no steps.
  return std::isfinite(xm) && xm > 0.0 ? xm : 0.0;
}

// Sums a resistance over `steps` equal steps down to `bottom` until the sum
// exceeds the target; `deep` is the resistance per length beyond the bottom.
template <class Resistance>
double stepped_depth(double target, double bottom, int steps, Resistance resistance,
                     double deep_after_last_step) {
  // Each step adds the resistance at its lower end times delta. Example: target 10, bottom 4, 4
  // steps and a constant resistance 3 give sums of 3, 6 and 9; the fourth step would reach 12, so
  // the depth is 3 + (10 − 9)/3 ≈ 3.33.
  const double delta = bottom / steps;
  double sum = 0.0;
  double last_shape = 0.0;
  for (int i = 1; i <= steps && delta > 0.0; ++i) {
    const double xi = i * delta;
    const double added = resistance(xi, last_shape) * delta;
    if (sum + added > target) {
      return (i - 1) * delta + delta * (target - sum) / added;
    }
    sum += added;
  }
  const double deep = deep_after_last_step > 0.0 ? deep_after_last_step : 0.0;
  // With no positive resistance beyond the bottom, the depth stops there even when the target is
  // not reached.
  if (deep <= 0.0) return bottom;
  return bottom + (target - sum) / deep;
}

double clay_root(double T, double a, double cb3) {
  // Depth at which 3cb*x + a*x^2 reaches T.
  if (a <= 0.0) return cb3 > 0.0 ? T / cb3 : 0.0;
  // The positive root of a·x² + cb3·x − T = 0: a = 1, cb3 = 3 and T = 4 give (5 − 3)/2 = 1.
  return (std::sqrt(cb3 * cb3 + 4.0 * T * a) - cb3) / (2.0 * a);
}

}  // namespace

const char* stop_code(ProfileLimit limit) {
  switch (limit) {
    case ProfileLimit::Strength: return "1";
    case ProfileLimit::FrictionAngle:
    case ProfileLimit::RockStrength: return "";
    case ProfileLimit::UnitWeight:
    case ProfileLimit::AverageUnitWeight: return "4";
  }
  return "";
}

double strength_at(const Profiles& profiles, double depth) {
  double value = 0.0;
  if (!lookup(profiles.strength, depth, Tie::LowerLayer, value)) {
    throw ProfileExceeded{ProfileLimit::Strength, depth};
  }
  return value;
}

double phi_at(const Profiles& profiles, double depth) {
  double value = 0.0;
  if (!lookup(profiles.phi, depth, Tie::Mean, value)) {
    throw ProfileExceeded{ProfileLimit::FrictionAngle, depth};
  }
  return value;
}

double E50_at(const Profiles& profiles, double depth) {
  double value = 0.0;
  // Below the profile there is no strain factor: 0.
  return lookup(profiles.E50, depth, Tie::Mean, value) ? value : 0.0;
}

double average_unit_weight(const Profiles& profiles, double depth) {
  const Profile& g = profiles.unit_weight;
  if (g.size() < 2 || depth < g.front().depth) return 0.0;
  if (depth > g.back().depth) throw ProfileExceeded{ProfileLimit::AverageUnitWeight, depth};
  // At the surface the average is the first positive unit weight, or the last value when none is
  // positive.
  if (depth < 1e-6) {
    for (const ProfilePoint& point : g) {
      if (point.value > 0.0) return point.value;
    }
    return g.back().value;
  }
  double sum = 0.0;
  // Adds the trapezoid area of each interval above the depth, plus the part of the interval that
  // holds it, then divides by depth. Example: points (0, 18) and (4, 20) at depth 2 give 19 there,
  // an area of 37 and an average of 18.5. Intervals shorter than 1e-6, such as doubled boundary
  // points, are skipped.
  for (std::size_t i = 1; i < g.size(); ++i) {
    const ProfilePoint& top = g[i - 1];
    const ProfilePoint& bottom = g[i];
    const double length = bottom.depth - top.depth;
    if (length < 1e-6) continue;
    if (bottom.depth <= depth) {
      sum += 0.5 * (top.value + bottom.value) * length;
      continue;
    }
    if (top.depth < depth) {
      const double at_depth = top.value + (depth - top.depth) * (bottom.value - top.value) / length;
      sum += 0.5 * (top.value + at_depth) * (depth - top.depth);
    }
    break;
  }
  return sum / depth;
}

double average_strength(const Profiles& profiles, int layer, double depth,
                        std::vector<StrengthWarning>& warnings) {
  const Profile& s = profiles.strength;
  if (s.empty() || depth < s.front().depth) return 0.0;
  const EffectiveLayer& L = profiles.layers[static_cast<std::size_t>(layer)];
  const double top = L.top, c_top = L.at_top.strength;
  const bool beyond = depth > s.back().depth;
  // A depth below the strength profile still gets an average from the layer's end values, with a
  // warning recorded.
  if (beyond) warnings.push_back({depth});
  if (depth - top < 1e-5 && !beyond) return strength_at(profiles, depth);
  const double thickness = L.bottom - top;
  const double c_depth =
      thickness < 1e-6
          ? 0.0
          : c_top + (depth - top) * (L.at_bottom.strength - c_top) / thickness;
  // The mean of the top strength and the strength interpolated within the layer. Example: a layer
  // from 2 (30) to 6 (50) at depth 4 has 40 at the depth, so the average is 35.
  return 0.5 * (c_top + c_depth);
}

double backfill_overburden(const Profiles& profiles, double X) {
  const std::vector<common::SoilLayer>& layers = profiles.input_layers;
  if (layers.empty() || X > layers.back().XLAY) {
    throw ProfileExceeded{ProfileLimit::UnitWeight, X};
  }
  // Starts from the surcharge QUNIF and adds each layer's top unit weight times its thickness
  // above X. Sand layers lose the water's unit weight for their part below the water table DWTB;
  // other types keep their full weight.
  double sigma = profiles.QUNIF;
  double top = 0.0;
  for (const common::SoilLayer& layer : layers) {
    if (top >= X) break;
    const double bottom = std::min(layer.XLAY, X);
    sigma += layer.top.gamma * (bottom - top);
    if (layer.LTYPE == code(SoilType::Sand)) {
      const double submerged = bottom - std::max(top, profiles.DWTB);
      if (submerged > 0.0) sigma -= profiles.gamma_water * submerged;
    }
    top = layer.XLAY;
  }
  return sigma;
}

SandFactors sand_factors(double x_over_w, bool cyclic) {
  static constexpr std::array<double, 10> nodes{0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0};
  static constexpr std::array<double, 10> A_static{2.83, 2.48, 2.11, 1.76, 1.48,
                                                   1.23, 1.06, 0.90, 0.88, 0.88};
  static constexpr std::array<double, 10> B_static{2.14, 1.83, 1.54, 1.27, 1.05,
                                                   0.86, 0.71, 0.53, 0.50, 0.50};
  static constexpr std::array<double, 10> A_cyclic{0.75, 0.93, 1.07, 1.11, 1.03,
                                                   0.98, 0.94, 0.90, 0.88, 0.88};
  static constexpr std::array<double, 10> B_cyclic{0.53, 0.72, 0.83, 0.86, 0.82,
                                                   0.77, 0.70, 0.55, 0.55, 0.55};
  // Both A and B come from the same nodes, with the table chosen by loading. Past 6 the last
  // interval is extended, and it is flat in all four tables.
  return cyclic ? SandFactors{table_lookup(nodes, A_cyclic, x_over_w),
                              table_lookup(nodes, B_cyclic, x_over_w)}
                : SandFactors{table_lookup(nodes, A_static, x_over_w),
                              table_lookup(nodes, B_static, x_over_w)};
}

SandAngles sand_angles(double phi, double pi) {
  const double quarter = pi / 4.0;
  const double t = std::tan(quarter - 0.5 * phi);
  // Values in SandAngles' member order: φ/2, π/4 + φ/2, 0.4 and tan²(π/4 − φ/2); for φ = 30° the
  // last is 1/3.
  return {0.5 * phi, quarter + 0.5 * phi, 0.4, t * t};
}

double sand_wedge(const SandAngles& a, double phi, double gamma, double b, double x) {
  const double tan_phi = std::tan(phi), tan_beta = std::tan(a.beta);
  const double tan_bp = std::tan(a.beta - phi), tan_alpha = std::tan(a.alpha);
  const double sin_beta = std::sin(a.beta);
  return gamma * x *
         (a.K0 * x * tan_phi * sin_beta / (tan_bp * std::cos(a.alpha)) +
          tan_beta / tan_bp * (b + x * tan_beta * tan_alpha) +
          a.K0 * x * tan_beta * (tan_phi * sin_beta - tan_alpha) - a.Ka * b);
}

double sloped_wedge_denominator(const SandAngles& a, double theta) {
  // The sign of the slope is ignored; at zero slope this is 1.
  return 1.0 + std::tan(std::fabs(theta)) * std::tan(a.beta);
}

double sand_sloped_wedge(const SandAngles& a, double phi, double gamma, double b, double x,
                         double theta) {
  const double t = std::tan(std::fabs(theta));
  const double tan_beta = std::tan(a.beta), tan_bp = std::tan(a.beta - phi);
  const double tan_alpha = std::tan(a.alpha), tan_phi = std::tan(phi);
  const double sin_beta = std::sin(a.beta);
  const double f = 1.0 / (1.0 + t * tan_beta);
  const double g = t * tan_beta * f;
  const double h = 4.0 * g * g * g - 3.0 * g * g + 1.0;
  // With θ = 0, t = 0 gives f = 1, g = 0 and h = 1, and the expression reduces to sand_wedge.
  return gamma * x *
         (tan_beta / tan_bp * (x * tan_alpha * tan_beta * f + b) * f - a.Ka * b +
          h * a.K0 * x * tan_phi * sin_beta / (tan_bp * std::cos(a.alpha)) +
          h * a.K0 * x * tan_beta * (tan_phi * sin_beta - tan_alpha));
}

double sand_flow(const SandAngles& a, double phi, double gamma, double b, double x) {
  const double t = std::tan(a.beta);
  return (a.Ka * (std::pow(t, 8) - 1.0) + a.K0 * std::tan(phi) * std::pow(t, 4)) * b * gamma * x;
}

std::array<double, 17> sand_deflections(double yk, double ym, double yu) {
  // The first point is yk when it is at most ym/5, otherwise ym/10. Example: ym = 10, yu = 40 and
  // yk = 1 give y[1], y[2] = 0.5, 1; y[3] to y[11] step by 0.9 from 1.9 to 9.1; y[12] to y[16] are
  // 10, 20, 30, 40 and 48. y[0] stays 0.
  const double y1 = yk <= ym && yk <= ym / 5.0 ? yk : ym / 10.0;
  std::array<double, 17> y{};
  y[1] = y1 / 2.0;
  y[2] = y1;
  for (std::size_t j = 1; j <= 9; ++j) {
    y[2 + j] = y1 + static_cast<double>(j) * (ym - y1) / 10.0;
  }
  y[12] = ym;
  y[13] = (yu + 2.0 * ym) / 3.0;
  y[14] = (2.0 * yu + ym) / 3.0;
  y[15] = yu;
  y[16] = 1.2 * yu;
  return y;
}

double equivalent_depth(SoilType type, const EquivalentDepthInput& in) {
  const double T = in.target, b = in.b, c = in.c, ca = in.c_average, g = in.gamma_average;
  // A target that is not positive, or is NaN, needs no equivalent depth.
  if (!(T > 0.0)) return 0.0;
  switch (type) {
    case SoilType::SoftClay:
    case SoilType::Rock: {
      // The resistance per length grows as 3cb + (gb + c/2)x until it reaches 9cb at xr = 6cb/(gb
      // + c/2). area is its integral down to xr, and below xr the resistance stays at deep.
      const double denominator = b * g + 0.5 * c;
      const double xr = denominator > 0.0 ? 6.0 * c * b / denominator : 0.0;
      const double a = 0.5 * g * b + 0.25 * c;
      double deep = 9.0 * c * b;
      double area = (a * xr + 3.0 * c * b) * xr;
      if (in.cyclic) {
        deep *= 0.72;
        area = 0.72 * (b * xr * xr * g / 3.0 + 1.5 * xr * b * c + xr * xr * c / 6.0);
      }
      if (T <= area) return clay_root(T, a, 3.0 * c * b);
      // Past xr the rest of the target is spread over the constant deep resistance.
      return deep > 0.0 ? xr + (T - area) / deep : xr;
    }
    case SoilType::StiffClayWithoutFreeWater: {
      const double denominator = b * g + 0.5 * c;
      const double xr = denominator > 0.0 ? (9.0 * c - 3.0 * ca) * b / denominator : 0.0;
      const double a = 0.5 * g * b + 0.25 * c;
      const double area = (a * xr + 3.0 * b * c) * xr;
      if (T <= area) return clay_root(T, a, 3.0 * b * c);
      const double deep = 9.0 * b * c;
      return deep > 0.0 ? xr + (T - area) / deep : xr;
    }
    case SoilType::StiffClayWithFreeWater: {
      static constexpr std::array<double, 6> nodes{0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
      static constexpr std::array<double, 6> A_table{0.223, 0.46, 0.55, 0.59, 0.6, 0.6};
      static constexpr std::array<double, 4> c_nodes{0.0, 1.0, 2.0, 3.0};
      static constexpr std::array<double, 4> Ac_table{0.2, 0.29, 0.3, 0.3};
      const double denominator = g * b + 2.83 * ca;
      const double xr = denominator > 0.0 ? (11.0 * c - 2.0 * ca) * b / denominator : 0.0;
      const double w = in.w > 0.0 ? in.w : b;
      double last_shape = 0.0;
      const auto shape = [&](double xi) {
        const double A = table_lookup(nodes, A_table, xi / w);
        return in.cyclic ? 0.936 * table_lookup(c_nodes, Ac_table, xi / w) - 0.418 * A
                         : 1.225 * std::sqrt(A) - 0.411 - 0.75 * A;
      };
      // The resistance down to xr is summed in 40 steps, each scaled by the shape factor at its
      // lower end. Below xr, 11bc is scaled by the last step's shape; with no steps that shape is
      // 0, and the depth stops at xr.
      const double delta = xr / 40.0;
      double sum = 0.0;
      for (int i = 1; i <= 40 && delta > 0.0; ++i) {
        const double xi = i * delta;
        last_shape = shape(xi);
        const double added = (2.0 * ca * b + (g * b + 2.83 * ca) * xi) * delta * last_shape;
        if (sum + added > T) return (i - 1) * delta + delta * (T - sum) / added;
        sum += added;
      }
      const double deep = 11.0 * b * c * last_shape;
      return deep > 0.0 ? std::max(xr, 0.0) + (T - sum) / deep : std::max(xr, 0.0);
    }
    case SoilType::Sand:
    case SoilType::WeakRock:
    case SoilType::Silt: {
      const bool silt = type == SoilType::Silt;
      const SandAngles angles = sand_angles(in.phi);
      const double w = in.w > 0.0 ? in.w : b;
      const double xm = meeting_depth(angles, in.phi, b);
      // The wedge resistance times the factor A at each depth, plus for silt a cohesive part
      // growing from 3bc; the second argument goes unused.
      const auto resistance = [&](double xi, double&) {
        double r = sand_wedge(angles, in.phi, g, b, xi) * sand_factors(xi / w, in.cyclic).A;
        if (silt) r += (g * b + 0.5 * c) * xi + 3.0 * b * c;
        return r;
      };
      // Below the meeting depth the resistance per length is 0.88 times the flow resistance at the
      // curve's own depth, plus 9bc for silt. Silt is summed in 50 steps, sand and weak rock in
      // 100.
      double deep = 0.88 * sand_flow(angles, in.phi, g, b, in.curve_depth);
      if (silt) deep += 9.0 * b * c;
      return stepped_depth(T, xm, silt ? 50 : 100, resistance, deep);
    }
  }
  return 0.0;
}

}  // namespace lumbor::soil
