#pragma once
// The one signature of every family of p-y curves: a curve request in, the 17
// points of one side and the record of its property line out. A family
// computes and returns; the soil report prints what it returns.
#include <array>
#include <variant>
#include <vector>

#include "soil/family_records.h"
#include "soil/profiles.h"
#include "soil/soil_type.h"

namespace lumbor::soil {

inline constexpr int kSidePoints = 17;

enum class Side { Excavation = 1, Backfill = 2 };

// One side of one curve of a layer.
struct CurveRequest {
  const Profiles* profiles = nullptr;
  int layer = 0;  // effective layer, from 0
  Side side = Side::Excavation;
  double D = 0.0;              // curve depth below the excavation surface
  double XEXC = 0.0;           // excavation depth below the top of the wall
  double b = 0.0;              // width of the wall element (WP)
  double w = 0.0;              // width of y50 and of the factor tables: b or the reference width
  double spacing_ratio = 1.0;  // WA / WP, at least 1
  double slope = 0.0;          // slope of the excavation ground, degrees
  bool cyclic = false;
  bool first_in_layer = false;  // the layer's running resistance starts here
  bool last_in_layer = false;
  double previous_depth = 0.0;                    // the layer's curve before this one
  double target = 0.0;                            // running resistance of the layers above this one
  double cycles = 1.0;                            // number of load cycles: 1 under static loading
  double p_multiplier = 1.0, y_multiplier = 1.0;  // applied by the generation afterwards

  // The properties depth: D on the excavation side, D below the top of the wall
  // on the backfill side.
  double properties_depth() const { return side == Side::Excavation ? D : D + XEXC; }
  bool continuous_wall() const { return spacing_ratio < 1.1; }
  // The number of the layer in the input, from 1, as messages name it.
  int input_layer() const;
};

// What a family finds on the excavation side of a curve and reuses on the
// backfill side, and the running state of the layer. Kept by the generation,
// written by the family.
struct CurveState {
  double c = 0.0, gamma_average = 0.0, phi = 0.0, E50 = 0.0;  // of the excavation side
  double equivalent_depth = 0.0;                              // of the layer
  double running_resistance = 0.0;                            // of the layer
  double previous_pu = 0.0;
  // The running mean of the strength over the layer's curves (stiff clays).
  double c_average = 0.0, strength_integral = 0.0, first_depth = 0.0;
};

struct SoftClayProperties {
  double depth = 0.0;  // properties depth below the profile top
  double b = 0.0, c = 0.0, gamma_average = 0.0, E50 = 0.0;
};

struct SandProperties {
  double depth = 0.0;
  double b = 0.0, phi_degrees = 0.0, gamma_average = 0.0, A = 0.0, B = 0.0;
  double pst = 0.0, psd = 0.0;  // wedge and flow resistance
  bool continuous = false;      // a continuous wall: pst holds the passive resistance alone
};

using PropertyLine = std::variant<SoftClayProperties, SandProperties, StiffClayProperties,
                                  SiltProperties, RockProperties, WeakRockProperties>;

struct SideCurve {
  std::array<double, kSidePoints> y{}, p{};
  PropertyLine properties;
  // Points after the first whose deflection is below 1e-14, and the initial
  // modulus the report names for them.
  std::vector<int> tiny_deflections;
  double initial_modulus = 0.0;
  std::vector<StrengthWarning> warnings;
};

// Whether every value the report and the p-y curve file take from a side is a
// finite number: its points, the values of its property line and the modulus
// named for tiny deflections. A width or a strength far outside the scale of
// its formulas (a denormal width, say) overflows them without any one input
// value being out of range.
bool all_finite(const SideCurve& curve);

// A family of curves. Throws ProfileExceeded for a depth outside the profiles
// and common::InputError for soil data it cannot use.
using Family = SideCurve (*)(const CurveRequest& request, CurveState& state);

SideCurve soft_clay_curve(const CurveRequest& request, CurveState& state);
SideCurve sand_curve(const CurveRequest& request, CurveState& state);
SideCurve stiff_clay_free_water_curve(const CurveRequest& request, CurveState& state);
SideCurve stiff_clay_dry_curve(const CurveRequest& request, CurveState& state);
SideCurve silt_curve(const CurveRequest& request, CurveState& state);
SideCurve rock_curve(const CurveRequest& request, CurveState& state);
SideCurve weak_rock_curve(const CurveRequest& request, CurveState& state);

// The family of a soil type; nullptr while the type has none.
Family family_of(SoilType type);

// The depth in the resistance formulas: the properties depth in the first
// layer, below it the depth below the layer's top plus its equivalent depth.
double formula_depth(const CurveRequest& request, const CurveState& state);

// The properties depth measured from the top of the soil profiles: the depth
// that a property line shows.
double depth_below_profile_top(const CurveRequest& request);

// A layer below the first finds its equivalent depth at its first curve, on
// the excavation side, from the soil found there (state.c, state.phi and
// state.gamma_average) and, for the clays, the layer's average strength.
bool finds_equivalent_depth(const CurveRequest& request);
double layer_equivalent_depth(const CurveRequest& request, SoilType type, const CurveState& state,
                              double c_average);

}  // namespace lumbor::soil
