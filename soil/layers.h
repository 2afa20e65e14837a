#pragma once
// The soil layers as the input gives them: each by the depth X of its bottom
// below the top of the wall.
#include <vector>

#include "common/data.h"

namespace lumbor::soil {

// Thickness of each layer: the first from the top of the wall to its bottom,
// every later one from the bottom of the layer above to its own.
std::vector<double> layer_thicknesses(const std::vector<common::SoilLayer>& layers);

}  // namespace lumbor::soil
