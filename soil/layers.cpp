/*
 * Turns the bottom depths of the input layers into thicknesses: bottoms at 2, 5 and 9 give 2, 3
 * and 4.
 */
#include "soil/layers.h"

namespace lumbor::soil {

std::vector<double> layer_thicknesses(const std::vector<common::SoilLayer>& layers) {
  std::vector<double> thickness;
  thickness.reserve(layers.size());
  double top = 0.0;
  for (const common::SoilLayer& layer : layers) {
    thickness.push_back(layer.XLAY - top);
    top = layer.XLAY;
  }
  return thickness;
}

}  // namespace lumbor::soil
