// Lateral pressure of surface surcharges on the wall: the classical elastic
// solutions for a point load, a line load and a strip load behind the wall,
// with the single-precision constants of the method.
#include "pressure/surcharge.h"

#include <algorithm>
#include <cmath>

#include "common/angles.h"
#include "common/errors.h"

namespace lumbor::pressure {

namespace {

constexpr double kPointNear = static_cast<double>(0.28f);
constexpr double kNearOffset = static_cast<double>(0.16f);
constexpr double kPointFar = static_cast<double>(1.77f);
constexpr double kLineNear = static_cast<double>(0.203f);
constexpr double kLineFarLayer = static_cast<double>(1.273f);
constexpr double kTwoOverPiLayer = static_cast<double>(0.6366f);
constexpr double kNearLimit = static_cast<double>(0.4f);  // m at or below: load close to the wall
constexpr double kFour = static_cast<double>(4.0f);
constexpr double kLeastLoad = static_cast<double>(1e-4f);  // smaller loads exert no force

constexpr int kGridSteps = 200;  // depth grid of the pressure at a depth: wall length / 200
constexpr int kLayerSlices = 10;

// Index k of the last grid point z_k = k dz lying strictly above the depth
// `limit`, 0 when even the first grid point is not above it, at most the wall tip.
// The quotient gives k to within one; comparing the grid depths themselves makes
// a limit that falls on a grid point come out exactly as z_k < limit says.
int last_grid_point_above(double limit, double dz) {
  if (!(limit > dz)) return 0;
  if (limit > kGridSteps * dz) return kGridSteps;
  int k = std::clamp(static_cast<int>(std::ceil(limit / dz)) - 1, 0, kGridSteps);
  while (k < kGridSteps && static_cast<double>(k + 1) * dz < limit) ++k;
  while (k > 0 && static_cast<double>(k) * dz >= limit) --k;
  return k;
}

double row_pressure(const common::SurchargeRow& row, double load, double H, double z) {
  switch (row.STYPE) {
    case 1:
      return point_load_pressure(load, row.SXR, H, z);
    case 2:
      return line_load_pressure(load, row.SXR, H, z, Constants::DepthPressure);
    case 3:
      return strip_load_pressure(load, row.SXR, row.SBR, z, Constants::DepthPressure);
    default:
      // A row of unknown type carries no load known to this method; the input
      // check refuses such rows, so nothing is added here.
      return 0.0;
  }
}

// The row becomes the current surcharge of its type; the other types keep theirs.
void record_current(const common::SurchargeRow& row, double load, CurrentSurcharge& current) {
  current.SX = row.SXR;
  switch (row.STYPE) {
    case 1:
      current.SP = load;
      break;
    case 2:
      current.SL = load;
      break;
    case 3:
      current.SS = load;
      current.SB = row.SBR;
      break;
    default:
      break;
  }
}

}  // namespace

// The formulas are written in n = z/H and m = X/H and need a positive free height;
// without one (the callers never pass it) they give no pressure rather than
// dividing by zero. Depths at or above the loaded level carry none either.

double point_load_pressure(double P, double X, double H, double z) {
  if (!(H > 0.0) || !(z > 0.0)) return 0.0;
  const double m = X / H;
  const double n = z / H;
  const double n2 = n * n;
  if (m <= kNearLimit) {
    const double s = kNearOffset + n2;
    return kPointNear * P * n2 / (H * H * (s * s * s));
  }
  const double m2 = m * m;
  const double s = m2 + n2;
  return kPointFar * P * m2 * n2 / (H * H * (s * s * s));
}

double line_load_pressure(double q, double X, double H, double z, Constants c) {
  if (!(H > 0.0) || !(z > 0.0)) return 0.0;
  const double m = X / H;
  const double n = z / H;
  if (m <= kNearLimit) {
    const double s = kNearOffset + n * n;
    return kLineNear * q * n / (H * (s * s));
  }
  const double m2 = m * m;
  const double s = m2 + n * n;
  if (c == Constants::LayerForce) return kLineFarLayer * q * m2 * n / (H * (s * s));
  return kFour * q * m2 * n / (common::kPi * H * (s * s));
}

double strip_load_pressure(double p, double X, double B, double z, Constants c) {
  if (!(z > 0.0)) return 0.0;
  const double theta1 = std::atan((X + 0.5 * B) / z);
  const double theta2 = std::atan((X - 0.5 * B) / z);
  const double beta = theta1 - theta2;
  const double two_over_pi = c == Constants::LayerForce ? kTwoOverPiLayer : 2.0 / common::kPi;
  return two_over_pi * p * (beta - std::sin(beta) * std::cos(theta1 + theta2));
}

double surcharge_pressure_at_depth(std::span<const common::SurchargeRow> rows, double d, double H,
                                   double wall_length, CurrentSurcharge& current) {
  // Without a free height or a wall length there is no grid to evaluate on and
  // the pressure is 0; the current surcharge is still recorded, as it does not
  // depend on either.
  const bool evaluate = H > 0.0 && wall_length > 0.0 && std::isfinite(wall_length);
  const double dz = wall_length / kGridSteps;
  double sigma = 0.0;
  for (const common::SurchargeRow& row : rows) {
    const double load = row.SQ * row.SFAC;
    if (evaluate) {
      // The load stands SZ above the top of the wall: depth d lies d + SZ below it.
      const int k = last_grid_point_above(d + row.SZ, dz);
      if (k > 0) sigma += row_pressure(row, load, H, static_cast<double>(k) * dz);
    }
    record_current(row, load, current);
  }
  return sigma;
}

LayerSurchargeForce surcharge_force_over_layer(const CurrentSurcharge& current, double ztop,
                                               double t, double H) {
  LayerSurchargeForce force;
  // No free height (never passed by the callers) or no thickness: no force.
  if (!(H > 0.0) || !(t > 0.0)) return force;
  const double d = t / kLayerSlices;
  for (int i = 1; i <= kLayerSlices; ++i) {
    const double z = ztop + i * d;
    if (current.SP > kLeastLoad)
      force.point += d * point_load_pressure(current.SP, current.SX, H, z);
    if (current.SL > kLeastLoad)
      force.line += d * line_load_pressure(current.SL, current.SX, H, z, Constants::LayerForce);
    if (current.SS > kLeastLoad)
      force.strip +=
          d * strip_load_pressure(current.SS, current.SX, current.SB, z, Constants::LayerForce);
  }
  return force;
}

void refuse_surcharge_beyond_double_precision() {
  throw common::InputError(
      "ERROR -- THE PRESSURE OF THE SURCHARGES IS BEYOND DOUBLE PRECISION: A SURCHARGE LOAD IS "
      "NEAR THE LARGEST REAL");
}

}  // namespace lumbor::pressure
