#pragma once
// Lateral pressure on the wall from point, line and strip surcharges on the
// backfill surface, evaluated at a depth over the surcharge table, or as the
// force of the current surcharge over one soil layer.
#include <span>

#include "common/data.h"

namespace lumbor::pressure {

// The current surcharge: point load SP, line load SL, strip load SS of width SB,
// all at horizontal distance SX from the wall.
struct CurrentSurcharge {
  double SX = 0.0, SP = 0.0, SL = 0.0, SS = 0.0, SB = 0.0;
};

// Which constants a formula uses: the per-layer forces use 1.273 and 0.6366,
// the pressure at a depth 4/3.1416 and 2/3.1416.
enum class Constants { LayerForce, DepthPressure };

// Lateral pressure at depth z below the loaded level of a load at horizontal
// distance X from the wall (for a strip, to its middle), H being the free height.
// Point and line loads give 0 without a positive H; any load gives 0 at or above
// the loaded level (z <= 0). The point load formula is the same for both
// constant sets.
double point_load_pressure(double P, double X, double H, double z);
double line_load_pressure(double q, double X, double H, double z, Constants c);
double strip_load_pressure(double p, double X, double B, double z, Constants c);

// Surcharge pressure at depth d, summed over the rows of the table on the grid
// of wall_length/200 steps. H is the free height of the wall. Leaves behind in
// `current` the last row's distance and each type's last load and strip width.
// Without a positive H or wall length the pressure is 0 (`current` is still set).
double surcharge_pressure_at_depth(std::span<const common::SurchargeRow> rows, double d,
                                   double H, double wall_length, CurrentSurcharge& current);

struct LayerSurchargeForce {
  double point = 0.0, line = 0.0, strip = 0.0;
  double total() const { return point + line + strip; }
};

// Force of the current surcharge over a layer from depth ztop of thickness t, in
// ten slices. Loads of 1e-4 or less exert no force; without a positive H or t
// the force is 0.
LayerSurchargeForce surcharge_force_over_layer(const CurrentSurcharge& current, double ztop,
                                               double t, double H);

// Refuses, as an input error, a surcharge load near the largest real whose
// pressure on the wall, alone or added to the earth pressure, passes it.
[[noreturn]] void refuse_surcharge_beyond_double_precision();

}  // namespace lumbor::pressure
