#pragma once
// The five-term difference equations of the wall as a beam-column on springs,
// solved by a forward recursion and a back substitution in O(N).
#include <cstddef>
#include <span>
#include <vector>

#include "common/data.h"
#include "common/station_array.h"

namespace lumbor::solver {

// What the back substitution saw over stations 0 .. N while the new deflections
// replaced the old ones.
struct SolveChanges {
  int exceeding = 0;        // stations whose change is above DEFTOL
  double max_change = 0.0;  // largest change
  int beyond_limit = 0;     // stations whose new deflection exceeds DEFMAX in magnitude
  // The first station of the wall (0 .. N, with bending stiffness) whose
  // equation has a zero pivot: nothing holds its deflection, which the
  // recursion would set to zero as if a support held it. kNoStation when none.
  static constexpr int kNoStation = -1000;
  int unheld_station = kNoStation;
};

class DifferenceSolver {
 public:
  // Sizes the working arrays for a grid of n increments of length h, builds
  // the station codes from the specified points (input order, a later point
  // overwriting an earlier one where their codes touch) and binds each code
  // station to the point whose code it keeps. The only allocation; throws
  // common::InputError for points the equations cannot honour.
  void prepare(int n, double h, std::span<const common::SpecifiedPoint> points);

  // One solve on the current station values. `w` holds the previous deflections
  // on entry and the new ones (stations -1 .. N+1; N+2 and N+3 zero) on exit.
  SolveChanges solve(const common::StationArray& EI, const common::StationArray& Qw,
                     const common::StationArray& Sw, const common::StationArray& T,
                     const common::StationArray& R, const common::StationArray& P,
                     common::StationArray& w, double deftol, double defmax);

  // Station code of station s (1 free, 2 deflection, 3 before a slope point,
  // 4 deflection with slope, 5 after a slope point).
  int code(int s) const;

 private:
  // Position of station s in the working vectors, which start at station -3.
  static std::size_t at(int s) { return static_cast<std::size_t>(s + 3); }

  int n_ = 0;
  double h_ = 0.0;
  std::vector<common::SpecifiedPoint> points_;
  std::vector<int> codes_;           // stations -3 .. N+3
  std::vector<std::size_t> owners_;  // the point whose code each station keeps
  std::vector<double> a_, b_, c_;  // recursion coefficients A, B, C, stations -3 .. N+3
                                   // (those of -3 and -2 stay zero)
};

}  // namespace lumbor::solver
