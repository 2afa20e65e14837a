#pragma once
// P-y curves of stiff clay above the water table (Welch and Reese, 1972): a
// fourth-root curve up to 16·y50 and a plateau; under cyclic loading the
// deflections grow with the logarithm of the number of cycles.
#include <array>

namespace lumbor::soil {

struct StiffClayDrySide {
  bool excavation_side = true;
  bool cyclic = false;
  double cycles = 1.0;   // number of load cycles (cyclic loading)
  double c = 0.0;        // undrained strength at the properties depth
  double ca = 0.0;       // average strength above
  double gamma_a = 0.0;  // average effective unit weight above
  double y50 = 0.0;      // 2.5·eps50 times the width (or the reference width)
  double b = 0.0;        // width of the wall element
  double x = 0.0;        // depth in the resistance formula
  double Dp = 0.0;       // properties depth below the profile top
  double r = 1.0;        // spacing ratio
  double theta = 0.0;    // slope of the excavation-side ground, radians
  double sigma_v = 0.0;  // backfill overburden at the properties depth (continuous wall)
};

struct StiffClayDryCurve {
  double pw = 0.0;  // wedge resistance
  double pu = 0.0;  // ultimate resistance
  std::array<double, 17> y{}, p{};
  double initial_modulus = 0.0;  // p(eps)/eps at eps = 1e-14
};

StiffClayDryCurve stiff_clay_dry_points(const StiffClayDrySide& side);

}  // namespace lumbor::soil
