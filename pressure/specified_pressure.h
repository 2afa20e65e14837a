#pragma once
// Surcharges added to a specified active earth pressure table.
#include "common/data.h"

namespace lumbor::pressure {

// For every record of a specified profile: column 4 := the surcharge pressure
// of the surcharge table at the record's depth times WA, and column 2 := the
// specified pressure (column 3) plus column 4, times HINC. WA applies at every
// depth. Nothing changes without surcharge rows or records. The surcharge
// formulas take the free height HFREE of the wall record; surcharges with a
// free height not above zero are an input error.
void add_surcharge_pressure(common::PressureProfile& profile, const common::Soil& soil, double HINC,
                            double wall_length);

}  // namespace lumbor::pressure
