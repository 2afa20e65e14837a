#pragma once
// Fixed capacities of the tables, checked when the data are read.

namespace lumbor::common {

inline constexpr int kMaxSpecifiedPoints = 20;
// The five-term difference system loses accuracy as (wall length / increment)^4
// grows: at 5000 increments a long wall on linear springs still matches its
// closed form to 0.1 %, beyond 10,000 it no longer does. Station numbers then
// also fit the four columns the report gives them.
inline constexpr int kMaxIncrements = 5000;
// The results report prints the number of iterations in three columns.
inline constexpr int kMaxIterations = 999;
// The work of a whole run, however many problems its file chains: station
// solves (increments + 1 times the iteration limit, at least one iteration,
// summed over the problems), iteration-log lines (the iteration limits summed)
// and result rows (stations summed). Each lies far above a staged excavation of
// twenty stages on a fine grid, and keeps a run to about a second, its log to a
// few megabytes and its report to some tens of megabytes.
inline constexpr long long kMaxRunStationSolves = 50000000;
inline constexpr long long kMaxRunIterations = 50000;
inline constexpr long long kMaxRunStations = 200000;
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
