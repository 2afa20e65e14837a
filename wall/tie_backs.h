#pragma once
// Tie backs: each prestressed anchor becomes a spring and a prestress load at
// one station, scaled to the reference width WSTRIP that the analysis carries.
#include <span>

#include "common/data.h"
#include "common/report_writer.h"
#include "common/units.h"

namespace lumbor::wall {

// Tie back k (numbered from 1) with its seven input values XTB .. PTB filled in:
// returns it with its station, angle, spring stiffness and prestress load per
// wall width derived, for the grid of increment h (depths, lengths and
// spacings in the depth unit: feet in English units, metres in SI). Throws
// common::InputError naming the tie back, the condition that fails and the input
// `line` (when above zero) when its unbonded length or spacing is not above zero
// or its angle is not below 90 degrees from the horizontal.
common::TieBack derive_tie_back(const common::TieBack& input, int k,
                                const common::UnitSystem& units, double h, double wstrip,
                                int line = 0);

// "TIE BACK DATA": the heading, the units line and one line of input values per tie back.
void echo_tie_backs(common::ReportWriter& report, std::span<const common::TieBack> tie_backs,
                    const common::UnitSystem& units);

}  // namespace lumbor::wall
