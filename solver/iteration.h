#pragma once
// The nonlinear iteration of a problem: soil curves replaced by the straight
// segment under the current deflection, one linear solve per iteration, the
// closure test, relaxation of a solution that alternates between two states,
// the flexural rigidity updated from the curvature, and hinges at tie backs.
// Computation only: the iteration log is written from the records it returns.
#include <array>
#include <functional>
#include <span>
#include <vector>

#include "common/data.h"
#include "common/station_array.h"
#include "common/units.h"
#include "solver/difference_solver.h"

namespace lumbor::solver {

// Flexural rigidity of station `station` at the absolute curvature `phi`
// (handed in by the caller, who knows the wall sections).
using StationStiffness = std::function<double(int station, double phi)>;

// The iteration log follows the deflections of the stations 1 .. 4.
inline constexpr int kMonitoredStations = 4;

// One monitoring line of the iteration log.
struct IterationRecord {
  int iteration = 0;
  int exceeding = 0;        // stations whose change exceeds DEFTOL
  double max_change = 0.0;  // largest change of a deflection
  // Stations 1 .. kMonitoredStations, zero below the wall bottom.
  std::array<double, kMonitoredStations> deflections{};
  bool operator==(const IterationRecord&) const = default;
};

struct IterationOutcome {
  common::Outcome outcome = common::Outcome::NoIteration;
  int count = 0;         // NUMBER OF ITERATIONS as reported
  int exceeding = 0;     // of the last solve
  int beyond_limit = 0;  // stations beyond DEFMAX in the last solve
  int not_finite_station = 0;  // first station of a solve without finite deflections
  int relaxations = 0;   // relaxation steps taken
  std::vector<IterationRecord> records;
  common::StationArray pz;  // soil reaction per unit length, stations -1 .. N+1
};

struct IterationInput {
  common::Stations& stations;  // EI is rewritten; Q, S, T, R and P are read
  int MAXIT = 0;
  double DEFTOL = 0.0;
  double DEFMAX = 0.0;
  std::span<const common::PyCurve> curves;
  std::span<const int> hinge_stations;  // stations whose EI is zeroed after each update
  const StationStiffness& stiffness;
  // The stiffness of every station is the same at any curvature (an elastic
  // wall): computed once, before the first solve, and not again.
  bool stiffness_fixed = false;
};

// Depth of a station in the unit of the wall-section depths: feet in English
// units (internal lengths in inches), metres in SI.
double station_depth(int station, double h, const common::UnitSystem& units);

// Stations whose EI the hinge model frees: with KHINGE = 1, those of every tie
// back except the first in input order; none otherwise.
std::vector<int> hinge_stations(const common::Control& control, const common::Supports& supports);

// Runs the loop of one problem. `w` holds on entry the deflections the previous
// problem left (any grid size, possibly empty): the first stiffness update reads
// them, stations it does not hold counting as zero deflection. It is then reset
// for this grid and holds the last solution on return. The solver must be
// prepared for the grid; MAXIT is bounded by the control-record check. A solve
// whose deflections are not all finite ends the loop with the NotFinite
// outcome at once: no later comparison could mean anything. Throws
// common::InputError for curves out of order.
IterationOutcome iterate(const IterationInput& input, DifferenceSolver& solver,
                         common::StationArray& w);

// Relaxation factor of the r-th relaxation step (r from 0): 0.5, 0.25, 0.75,
// 0.125, 0.375, ... the odd multiples of 1/(2d) for d = 2, 4, ... 64; after
// 127 steps the sequence starts again, so the factor stays inside (0, 1).
double relaxation_factor(int r);

// EI of stations 0 .. N from the curvature of `w`; stations `w` does not hold
// count as zero deflection.
void update_stiffness(const StationStiffness& stiffness, const common::StationArray& w, int n,
                      double h, common::StationArray& EI);

// Two curves whose values are interpolated over stations a .. b; a curve that
// stands alone is paired with itself.
struct CurvePair {
  int upper = 0;  // index into the curve table
  int lower = 0;
  int a = 0;  // station of the upper curve
  int b = 0;  // station of the lower curve
  // Whether each curve's deflections rise from point to point (never fall, no
  // NaN), so that the segment under a deflection can be found by halving.
  bool upper_ascending = false;
  bool lower_ascending = false;
};

// Pairs the curves in table order by their continuation flags. Throws
// common::InputError when the lower station of a pair lies above its upper one.
std::vector<CurvePair> pair_curves(std::span<const common::PyCurve> curves);

// The straight segment of a curve under deflection y.
struct CurveValues {
  double stiffness = 0.0;   // -slope of the segment, a spring
  double load = 0.0;        // the segment's value at zero deflection
  double resistance = 0.0;  // the segment's value at y
};
// `ascending` says the curve's deflections never fall (as `CurvePair` tells):
// the segment is then found by halving instead of a walk up the curve, with
// the same result.
CurveValues curve_values(const common::PyCurve& curve, double y, bool ascending = false);
// The same, trying the segment `segment` first (on a curve whose deflections
// rise), then setting it to the segment taken: a guess that is wrong only costs
// the search.
CurveValues curve_values(const common::PyCurve& curve, double y, bool ascending, int& segment);

// Whether the deflections of the curve's points never fall from one to the
// next (false when one is NaN).
bool deflections_ascend(const common::PyCurve& curve);

// Adds the soil springs, loads and reactions of the curve pairs to the working
// arrays for the deflections `w`, stations 0 .. n. `first_segments`, two per
// pair (from -1), keeps the segments of each pair's first station from one
// solve to the next, where the deflections have changed little: they are
// tried first.
void add_soil_resistance(std::span<const CurvePair> pairs, std::span<const common::PyCurve> curves,
                         const common::StationArray& w, int n, double h, common::StationArray& Qw,
                         common::StationArray& Sw, common::StationArray& pz,
                         std::span<int> first_segments = {});

}  // namespace lumbor::solver
