#pragma once
// The two stiffness rules the iteration calls: the flexural rigidity of a
// station from the wall section that holds it, and the secant stiffness of a
// moment-curvature table.
#include "common/data.h"

namespace lumbor::wall {

// Secant EI of a moment-curvature table at curvature phi >= 0 (the table has at
// least two points with increasing curvature; checked when the data are read).
double secant_ei(const common::ThrustLevel& table, double phi);

// EI of a station at `depth` below the top of the wall, in the unit of the
// wall-section depths (feet in English units, metres in SI), with the station's
// absolute curvature `phi` for nonlinear sections. 0 when there are no wall sections.
double station_ei(const common::Wall& wall, double depth, double phi);

// Whether the EI of some station depends on its curvature: a wall section of a
// nonlinear cross section (or of one that does not exist, which station_ei
// refuses when asked).
bool ei_follows_curvature(const common::Wall& wall);

}  // namespace lumbor::wall
