#pragma once
// The property lines of the stiff clay, silt and rock families: what the soil
// report prints above the points of each side.

namespace lumbor::soil {

// Both stiff clays print the same values.
struct StiffClayProperties {
  bool free_water = true;
  double depth = 0.0;  // properties depth below the profile top
  double b = 0.0, c = 0.0, c_average = 0.0, gamma_average = 0.0, E50 = 0.0;
};

struct SiltProperties {
  double depth = 0.0;  // properties depth below the profile top
  double b = 0.0, phi_degrees = 0.0, gamma_average = 0.0, A = 0.0, B = 0.0;
  double pc = 0.0;     // cohesive resistance
  double p_phi = 0.0;  // frictional resistance
};

struct RockProperties {
  bool excavation_side = true;
  double depth = 0.0;  // below the excavation surface, or below the top of the wall behind it
  double b = 0.0, c = 0.0;
};

struct WeakRockProperties {
  double depth = 0.0;  // properties depth below the profile top
  double b = 0.0, qu = 0.0, Eir = 0.0, gamma_average = 0.0, krm = 0.0, RQD = 0.0;
};

}  // namespace lumbor::soil
