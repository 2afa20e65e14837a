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

}  // namespace lumbor::common
