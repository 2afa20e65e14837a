#pragma once
// Small soil data sets for the earth-pressure generation tests.
#include <vector>

#include "common/data.h"

namespace lumbor::testing_support {

struct LayerData {
  int LTYPE;
  double XLAY;  // bottom depth
  double gamma, strength, phi;
  double KOPT = 0.0;
};

inline common::Soil soil_of(double HFREE, double DWTB, const std::vector<LayerData>& layers) {
  common::Soil soil;
  soil.read = true;
  soil.HFREE = HFREE;
  soil.DWTB = DWTB;
  soil.DWTE = 1.0e6;  // no water in the excavation unless a test sets it
  soil.AMOD = 1.0;
  soil.WA = 1.0;
  soil.WP = 1.0;
  for (const LayerData& l : layers) {
    common::SoilLayer layer;
    layer.LTYPE = l.LTYPE;
    layer.XLAY = l.XLAY;
    layer.top = {l.gamma, l.strength, l.phi, 0.0, 0.0, l.KOPT};
    layer.bottom = layer.top;
    soil.layers.push_back(layer);
  }
  soil.NLAY = static_cast<int>(soil.layers.size());
  return soil;
}

// Water as the method weighs it (single-precision constants).
inline constexpr double kWaterEnglish = static_cast<double>(0.036f);
inline constexpr double kWaterSI = static_cast<double>(9.81f);

}  // namespace lumbor::testing_support
