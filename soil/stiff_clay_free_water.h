#pragma once
// P-y curves of stiff clay below free water (Reese, Cox and Koop, 1975): a
// square-root curve that softens after As·y50 under static loading, a bell that
// falls after 0.6·yp under cyclic loading, both capped by the initial modulus.
#include <array>
#include <vector>

#include "soil/family.h"

namespace lumbor::soil {

// The empirical factors against depth over width, linear between the whole
// numbers and the last interval extended (static As, cyclic Ac).
double stiff_clay_As(double x_over_b);
double stiff_clay_Ac(double x_over_b);

struct StiffClayFreeWaterSide {
  bool excavation_side = true;
  bool cyclic = false;
  double c = 0.0;        // undrained strength at the properties depth
  double ca = 0.0;       // average strength above
  double gamma_a = 0.0;  // average effective unit weight above
  double y50 = 0.0;      // eps50 times the width (or the reference width)
  double b = 0.0;        // width of the wall element
  double x = 0.0;        // depth in the resistance formula
  double Dp = 0.0;       // properties depth below the profile top
  double k = 0.0;        // subgrade modulus constant; the initial modulus is k·x
  double r = 1.0;        // spacing ratio
  double theta = 0.0;    // slope of the excavation-side ground, radians
  double sigma_v = 0.0;  // backfill overburden at the properties depth (continuous wall)
};

struct StiffClayFreeWaterCurve {
  double As = 0.0, Ac = 0.0;
  double pw = 0.0;  // wedge resistance
  double pc = 0.0;  // ultimate resistance
  std::array<double, 17> y{}, p{};
};

StiffClayFreeWaterCurve stiff_clay_free_water_points(const StiffClayFreeWaterSide& side);

// The fraction of pc that the layer resists on average, for its running resistance.
double stiff_clay_free_water_shape(double As, double Ac, bool cyclic);

// The average strength of the stiff clays on the excavation side: in the first
// layer the layer's mean from its top down to the curve, in the layers below
// the running mean of the strength over the layer's curves so far. `c` is the
// strength at this curve; the state keeps the running sum.
double stiff_clay_average_strength(const CurveRequest& request, CurveState& state, double c,
                                   std::vector<StrengthWarning>& warnings);

// The E50 of a clay layer must be above 0: its curves divide by y50.
void require_strain_factor(const CurveRequest& request, double E50, const char* family);

}  // namespace lumbor::soil
