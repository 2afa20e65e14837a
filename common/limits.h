#pragma once
// Fixed capacities of the tables, checked when the data are read.

namespace lumbor::common {

inline constexpr int kMaxSpecifiedPoints = 20;
inline constexpr int kMaxIncrements = 100000;
inline constexpr int kMaxIterations = 100000;  // the iteration records one line per iteration
inline constexpr long long kMaxStationIterations = 100000000;  // NINC x MAXIT: about a second of solving
inline constexpr int kMaxCrossSections = 100;
inline constexpr int kMaxBarsPerSection = 100;      // reinforcing bars, and strands
inline constexpr int kMaxUserEiSets = 20;
inline constexpr int kMaxUserEiPoints = 100;
inline constexpr int kMaxThrustLevels = 100;
inline constexpr int kMaxLevelPoints = 200;
inline constexpr int kMaxRestraints = 20;
inline constexpr int kMaxTieBacks = 20;
inline constexpr int kMaxCurves = 200;
inline constexpr int kMaxCurvePoints = 34;
inline constexpr int kMaxCurvesOnRead = 400;        // the count the user-curve heading admits
inline constexpr int kMaxModificationRows = 50;
inline constexpr int kMaxPressureRows = 2000;
inline constexpr int kMaxSurchargeRows = 20;
inline constexpr int kMaxSoilLayers = 20;
inline constexpr int kMaxLoadRows = 100000;         // loads are distributed as read; bounded only against runaway counts
inline constexpr int kMaxWallSections = 100000;

}  // namespace lumbor::common
