#include "pressure/coefficients.h"

#include <cmath>

namespace lumbor::pressure {
namespace {

// Degrees per radian as the method rounds it.
constexpr double kDegrees = static_cast<double>(57.2958f);
constexpr double kLeastCoefficient = static_cast<double>(1e-7f);

}  // namespace

Coefficients rankine_coefficients(double phi, double beta) {
  Coefficients c;
  const double slope = std::abs(beta);
  const double t = std::tan((45.0 - phi / 2.0) / kDegrees);
  if (slope == 0.0 || phi <= slope) {
    c.Ka = t * t;
    c.SQKA = t;
    c.slope_too_steep = slope != 0.0;
  } else {
    const double m = std::cos(slope / kDegrees);
    const double cos_phi = std::cos(phi / kDegrees);
    const double r = std::sqrt(m * m - cos_phi * cos_phi);
    c.Ka = m * (m - r) / (m + r);
    c.SQKA = std::sqrt(c.Ka);
  }
  const double s = std::tan((45.0 + phi / 2.0) / kDegrees);
  c.KP = s * s;
  c.SQKP = s;
  c.K0 = 1.0 - std::sin(phi / kDegrees);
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
    row.KA = optional || kopt_always ? row.KOPT : c.Ka;
    row.SQKA = optional ? 0.0 : c.SQKA;
  }
}

}  // namespace lumbor::pressure
