#pragma once
// Springs of the retained soil above the excavation level: each station there
// gets a six-point curve from the passive, at-rest and active pressures of
// the profile instead of a load.
#include <vector>

#include "common/data.h"
#include "common/units.h"

namespace lumbor::pressure {

struct SpringRequest {
  double h = 0.0;     // increment length
  double XEXC = 0.0;  // excavation depth of the control records
  double WA = 0.0, WP = 0.0;
  double WSTRIP = 0.0;                                     // width of one wall element
  const std::vector<common::SoilLayer>* layers = nullptr;  // bottoms and KPY
  int N = 0;  // number of increments: the stations of the wall are 0 .. N
};

// The last station treated as retained soil: XEXC / h rounded half away from
// zero, at most the tip station N (an excavation below the tip retains the
// whole wall).
int last_retained_station(double XEXC, double h, int N);

// One curve per station 1 .. k_e, p in force per unit length of wall (the
// profile's columns already carry the width). With elements spaced less than
// 1.1 widths apart the curve's length scale is one foot and the middle point
// stiffens with the layer's KPY; otherwise the scale is the element width,
// which must then be above zero (an input error otherwise).
std::vector<common::UserCurve> pressure_springs(const common::PressureProfile& profile,
                                                const SpringRequest& request,
                                                const common::UnitSystem& units);

// The loads of a wall whose retained soil is springs: stations 1 .. k_e + 1
// carry none, the stations below the profile's interpolated load.
void drop_retained_loads(std::vector<double>& loads, int last_retained);

// The spring curves as curves of the curve table: p per station (times h),
// each continued into the next.
std::vector<common::PyCurve> springs_as_station_curves(
    const std::vector<common::UserCurve>& springs, double h);

}  // namespace lumbor::pressure
