/*
 * Computes Rankine coefficients from each row's friction angle and the backfill slope, and writes
 * them into every working-layer row. For the active coefficient it chooses between the computed
 * value and the row's optional KOPT.
 */
#include "pressure/coefficients.h"

#include <cmath>

#include "common/angles.h"

namespace lumbor::pressure {
namespace {

// The float value of 1e-7 widened to double, so the threshold is the single-precision rounding
// rather than the double constant.
constexpr double kLeastCoefficient = static_cast<double>(1e-7f);

}  // namespace

Coefficients rankine_coefficients(double phi, double beta) {
  Coefficients c;
  const double slope = std::abs(beta);
  const double t = std::tan(common::radians_by_57(45.0 - phi / 2.0));
  // A slope at or steeper than phi leaves m*m - cos_phi*cos_phi zero or negative under the square
  // root, so the level-ground t*t is used and the slope is flagged.
  if (slope == 0.0 || phi <= slope) {
    c.Ka = t * t;
    c.SQKA = t;
    c.slope_too_steep = slope != 0.0;
  } else {
    const double m = std::cos(common::radians_by_57(slope));
    const double cos_phi = std::cos(common::radians_by_57(phi));
    const double r = std::sqrt(m * m - cos_phi * cos_phi);
    c.Ka = m * (m - r) / (m + r);
    c.SQKA = std::sqrt(c.Ka);
  }
  const double s = std::tan(common::radians_by_57(45.0 + phi / 2.0));
  c.KP = s * s;
  c.SQKP = s;
  c.K0 = 1.0 - std::sin(common::radians_by_57(phi));
  return c;
}

void set_coefficients(WorkingLayerTable& table, double SLOPEB, double HFREE, bool kopt_always) {
  for (WorkingLayer& row : table.rows) {
    const Coefficients c = rankine_coefficients(row.PHI, SLOPEB);
    row.Ka_computed = c.Ka;
    row.KP = c.KP;
    row.SQKP = c.SQKP;
    row.K0 = c.K0;
    row.slope_warning = c.slope_too_steep && row.ZTOP < HFREE;
    const bool optional = row.KOPT > kLeastCoefficient;
    // KOPT is taken when above the threshold, or under kopt_always even when it is 0. SQKA is
    // zeroed only in the first case, so cohesion still counts when kopt_always forces a small
    // KOPT.
    row.KA = optional || kopt_always ? row.KOPT : c.Ka;
    row.SQKA = optional ? 0.0 : c.SQKA;
  }
}

}  // namespace lumbor::pressure
