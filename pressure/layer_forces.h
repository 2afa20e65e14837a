#pragma once
// Resultant earth and water forces of the layers above the excavation level.
#include "common/data.h"
#include "pressure/surcharge.h"
#include "pressure/working_layers.h"

namespace lumbor::pressure {

// The current surcharge as the surcharge information leaves it: the surcharge
// record's values, then, row by row of the table, the row's load (without its
// factor) under its own type with the other two types at 0, its distance, and
// for a strip its width.
CurrentSurcharge current_surcharge_after_echo(const common::Soil& soil);

struct LayerForceSummary {
  bool water_rows = false;  // the backfill water table lies at a layer top above the excavation
  int IWATER = 0;           // the water-pressure flag as the profile is to use it
  double net_force = 0.0;   // sum of all forces above the excavation level
  bool net_negative() const { return net_force < static_cast<double>(1e-5f); }
};

// Sets PA1..PA4, Z1..Z3 of the layers above the excavation level (a layer in
// tension keeps only the positive triangle of its pressure) and PW1, PW2 of the
// drained layers below the backfill water table. H is the free height of the
// wall used by the surcharge formulas.
LayerForceSummary set_layer_forces(WorkingLayerTable& table, const CurrentSurcharge& current,
                                   double HFREE, double DWTB, double GAMW, int IWATER);

}  // namespace lumbor::pressure
