#pragma once
// Active, passive and at-rest earth-pressure coefficients of the working layers.
#include "pressure/working_layers.h"

namespace lumbor::pressure {

struct Coefficients {
  double Ka = 0.0, SQKA = 0.0;   // Rankine's active coefficient with the backfill slope
  double KP = 0.0, SQKP = 0.0;   // passive, level ground
  double K0 = 0.0;               // at rest
  bool slope_too_steep = false;  // the slope is not flatter than the friction angle
};

// Coefficients for friction angle phi and backfill slope beta, both in degrees
// (a negative slope counts by its magnitude). A slope at or steeper than the
// friction angle gives the level-ground active coefficient.
Coefficients rankine_coefficients(double phi, double beta);

// Sets KA, SQKA, KP, SQKP and K0 of every row, and Ka_computed for the report.
// An optional coefficient above 1e-7 replaces the active coefficient, and
// cohesion then no longer reduces the pressure; with `kopt_always` (the option
// of the optional coefficient) it replaces it whatever its value. A row that
// begins above the excavation level with too steep a backfill is flagged
// (slope_warning).
void set_coefficients(WorkingLayerTable& table, double SLOPEB, double HFREE, bool kopt_always);

}  // namespace lumbor::pressure
