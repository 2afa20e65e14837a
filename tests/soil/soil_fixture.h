#pragma once
// Soil tables for the tests of the soil subsystem, built as the input gives
// them: layers with their bottoms below the top of the wall and their values
// at top and bottom.
#include <vector>

#include "common/data.h"
#include "soil/py_generation.h"

namespace lumbor::soil::testing {

// A layer of type `type` down to `XLAY`, the same values at top and bottom
// unless `bottom` is given.
inline common::SoilLayer layer(int type, double XLAY, common::SoilValues top) {
  return {type, XLAY, top, top};
}
inline common::SoilLayer layer(int type, double XLAY, common::SoilValues top,
                               common::SoilValues bottom) {
  return {type, XLAY, top, bottom};
}

// SI soil (metres, kilonewtons) with a wall of N increments of h, the water
// table far below unless set.
struct SoilCase {
  common::Soil soil;
  GenerationInput input;

  SoilCase(std::vector<common::SoilLayer> layers, double XEXC, int N, double h) {
    soil.layers = std::move(layers);
    soil.NLAY = static_cast<int>(soil.layers.size());
    soil.HFREE = XEXC;
    soil.WA = 0.6;
    soil.WP = 0.6;
    soil.DWTB = 1000.0;
    soil.DWTE = 1000.0;
    soil.KSTAT = 1;
    input.soil = &soil;
    input.XEXC = XEXC;
    input.N = N;
    input.h = h;
    input.gamma_water = static_cast<double>(9.81f);
    input.offset = 0.01;
    input.reference_width = 0.3048;
    input.depth_unit = " M";
  }
  SoilCase(const SoilCase&) = delete;

  EffectiveSoil effective() const { return effective_soil(input); }
};

}  // namespace lumbor::soil::testing
