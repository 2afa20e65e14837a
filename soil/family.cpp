#include "soil/family.h"

#include <cstddef>

namespace lumbor::soil {

Family family_of(SoilType type) {
  switch (type) {
    case SoilType::SoftClay: return &soft_clay_curve;
    case SoilType::Sand: return &sand_curve;
    case SoilType::StiffClayWithFreeWater: return &stiff_clay_free_water_curve;
    case SoilType::StiffClayWithoutFreeWater: return &stiff_clay_dry_curve;
    case SoilType::Silt: return &silt_curve;
    case SoilType::Rock: return &rock_curve;
    case SoilType::WeakRock: return &weak_rock_curve;
  }
  return nullptr;
}

int CurveRequest::input_layer() const {
  return profiles->layers[static_cast<std::size_t>(layer)].input_layer;
}

double formula_depth(const CurveRequest& request, const CurveState& state) {
  const double Dp = request.properties_depth();
  if (request.layer == 0) {
    const Profile& top = request.profiles->strength;
    return Dp - (top.empty() ? 0.0 : top.front().depth);
  }
  const EffectiveLayer& layer = request.profiles->layers[static_cast<std::size_t>(request.layer)];
  return Dp - layer.top + state.equivalent_depth;
}

}  // namespace lumbor::soil
