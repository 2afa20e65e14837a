#pragma once
// Depths to stations: the nearest integer with halves away from zero.
#include <climits>
#include <cmath>

namespace lumbor::common {

// The station nearest to a depth given in increments. A value far beyond any
// grid (or not a number) saturates, so that a station check refuses it.
inline int nearest_station(double increments) {
  if (std::isnan(increments)) return INT_MIN;
  const double r = increments >= 0.0 ? std::trunc(increments + 0.5) : std::trunc(increments - 0.5);
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

// The station of a depth given in the unit of the input depths: feet in English
// units (IUNIT 1), metres in SI (IUNIT 2), on a grid of increment h.
inline int station_of_depth(double depth, double h, int iunit) {
  return nearest_station(iunit == 2 ? depth / h : 12.0 * depth / h);
}

}  // namespace lumbor::common
