#pragma once
// What the cross sections give the wall model: the flexural rigidity E*I at the
// top and bottom of every section, and the moment-curvature table a nonlinear
// section bends with.
#include "common/data.h"
#include "common/units.h"

namespace lumbor::wall {

// Whether a cross section takes its table from a user-defined set (type 10).
bool uses_user_ei_set(const common::CrossSection& c);

// Makes the wall tables ready for the stations and the iteration, after they
// have been read:
// - every wall section must name an existing cross section;
// - a user-defined-EI section takes the user set its K29 names as its only
//   thrust level, and that set must exist;
// - EI_top and EI_bot of every section are E*I from P9 and P4 (from N1 for a
//   nonlinear section, top and bottom alike), I as the unit system takes it
//   from P4 (mm^4 become m^4 in SI);
// - a nonlinear section that a wall section uses needs a first table of at
//   least two points whose curvatures start positive from the second point
//   and increase, since its stiffness is moment over curvature.
// Throws common::InputError naming the wall section or cross section at fault.
void prepare_cross_sections(common::Wall& wall, const common::UnitSystem& units);

}  // namespace lumbor::wall
