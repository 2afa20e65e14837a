#pragma once
// The earth-pressure profile as transverse loads on the stations of the wall.
#include <vector>

#include "common/data.h"
#include "common/station_array.h"

namespace lumbor::pressure {

// Loads of stations 0 .. m, m being the depth of the last record over h rounded
// half away from zero (m = 0 without records or above the first station).
// Station 0 receives none. Station k takes the load per increment (column 2)
// interpolated at its own depth k h between record i-1 and the first record
// i >= 2 whose depth reaches k h; when no record reaches it, the load of the
// station above. `last_station` bounds m: a profile reaching below it is an
// input error.
std::vector<double> station_loads(const common::PressureProfile& profile, double h,
                                  int last_station);

// Adds the loads of stations 1 .. m to Q. A profile that reaches below the
// last station Q holds is an input error.
void add_station_loads(const common::PressureProfile& profile, double h, common::StationArray& Q);

}  // namespace lumbor::pressure
