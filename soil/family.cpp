/*
 * Maps each soil type to the function that computes its p-y side curves. It also checks that every
 * value a side curve reports is finite, and derives the depths a family needs from a CurveRequest
 * and the layer's CurveState. all_finite picks the check for the property line by the variant's
 * alternative, through PrintedPropertiesFinite.
 */
#include "soil/family.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <variant>

namespace lumbor::soil {

// Each listed soil type has its own family; any other value of the enumeration falls to nullptr,
// which callers must test.
Family family_of(SoilType type) {
  switch (type) {
    case SoilType::SoftClay:
      return &soft_clay_curve;
    case SoilType::Sand:
      return &sand_curve;
    case SoilType::StiffClayWithFreeWater:
      return &stiff_clay_free_water_curve;
    case SoilType::StiffClayWithoutFreeWater:
      return &stiff_clay_dry_curve;
    case SoilType::Silt:
      return &silt_curve;
    case SoilType::Rock:
      return &rock_curve;
    case SoilType::WeakRock:
      return &weak_rock_curve;
  }
  return nullptr;
}

namespace {

bool finite(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The values that the property line of each family prints.
struct PrintedPropertiesFinite {
  bool operator()(const SoftClayProperties& p) const {
    return finite({p.depth, p.b, p.c, p.gamma_average, p.E50});
  }
  bool operator()(const SandProperties& p) const {
    // A wall that is not continuous also prints the flow resistance psd, so only then is psd
    // checked.
    return finite({p.depth, p.b, p.phi_degrees, p.gamma_average, p.A, p.B, p.pst}) &&
           (p.continuous || std::isfinite(p.psd));
  }
  bool operator()(const StiffClayProperties& p) const {
    return finite({p.depth, p.b, p.c, p.c_average, p.gamma_average, p.E50});
  }
  bool operator()(const SiltProperties& p) const {
    return finite({p.depth, p.b, p.phi_degrees, p.gamma_average, p.A, p.B, p.pc, p.p_phi});
  }
  bool operator()(const RockProperties& p) const { return finite({p.depth, p.b, p.c}); }
  bool operator()(const WeakRockProperties& p) const {
    return finite({p.depth, p.b, p.qu, p.Eir, p.gamma_average, p.krm, p.RQD});
  }
};

}  // namespace

bool all_finite(const SideCurve& curve) {
  for (std::size_t k = 0; k < curve.y.size(); ++k) {
    if (!std::isfinite(curve.y[k]) || !std::isfinite(curve.p[k])) return false;
  }
  // The initial modulus is checked only when the report names it, that is when some point has a
  // tiny deflection.
  if (!curve.tiny_deflections.empty() && !std::isfinite(curve.initial_modulus)) return false;
  for (const StrengthWarning& warning : curve.warnings) {
    if (!std::isfinite(warning.depth)) return false;
  }
  return std::visit(PrintedPropertiesFinite{}, curve.properties);
}

int CurveRequest::input_layer() const {
  // Requires profiles to be set and layer to index its layers.
  return profiles->layers[static_cast<std::size_t>(layer)].input_layer;
}

double depth_below_profile_top(const CurveRequest& request) {
  const Profile& top = request.profiles->strength;
  // Example: the backfill side at D 5 below an excavation 3 deep has properties depth 8; with the
  // strength profile starting at 1 this returns 7. An empty profile measures from 0.
  return request.properties_depth() - (top.empty() ? 0.0 : top.front().depth);
}

double formula_depth(const CurveRequest& request, const CurveState& state) {
  if (request.layer == 0) return depth_below_profile_top(request);
  const EffectiveLayer& layer = request.profiles->layers[static_cast<std::size_t>(request.layer)];
  // Example: properties depth 8 in a layer whose top is at 6, with an equivalent depth of 1.5,
  // gives 3.5.
  return request.properties_depth() - layer.top + state.equivalent_depth;
}

bool finds_equivalent_depth(const CurveRequest& request) {
  return request.side == Side::Excavation && request.first_in_layer && request.layer > 0;
}

double layer_equivalent_depth(const CurveRequest& request, SoilType type, const CurveState& state,
                              double c_average) {
  EquivalentDepthInput in;
  in.target = request.target;
  in.b = request.b;
  in.w = request.w;
  in.c = state.c;
  in.c_average = c_average;
  in.gamma_average = state.gamma_average;
  in.phi = state.phi;
  in.curve_depth = request.D;
  // The curve depth passed is D, below the excavation surface, not the properties depth.
  in.cyclic = request.cyclic;
  return equivalent_depth(type, in);
}

}  // namespace lumbor::soil
