#pragma once
// A small wall for the iteration and results tests: N increments of length h,
// a constant flexural rigidity handed in through the stiffness callback, and
// the station arrays, curves, supports and specified points that a test sets.
#include <initializer_list>
#include <vector>

#include "common/data.h"
#include "common/station_array.h"
#include "solver/difference_solver.h"
#include "solver/iteration.h"

namespace lumbor::testing_support {

// A curve of the curve table at `station` through the points (y, p).
inline common::PyCurve make_curve(int station, int contd, std::initializer_list<double> y,
                                  std::initializer_list<double> p) {
  common::PyCurve c;
  c.FROM = station;
  c.TO = station;
  c.CONTD = contd;
  c.n = static_cast<int>(y.size());
  int k = 0;
  for (const double v : y) c.y[static_cast<std::size_t>(k++)] = v;
  k = 0;
  for (const double v : p) c.p[static_cast<std::size_t>(k++)] = v;
  return c;
}

class TestWall {
 public:
  TestWall(int n, double h, double ei) : ei_(ei) {
    common::Stations& st = data.stations;
    st.N = n;
    st.h = h;
    st.length = n * h;
    for (common::StationArray* a : {&st.EI, &st.Q, &st.S, &st.T, &st.R, &st.P}) a->reset(n);
    data.control.NINC = n;
    data.control.HINC = h;
    data.control.MAXIT = 100;
    data.control.DEFTOL = 1e-9;
    data.control.DEFMAX = 1e30;
    stiffness = [this](int, double) { return ei_; };
  }

  // A deflection of `defl` held at station `s` (KASE 1).
  void hold(int s, double defl = 0.0) { data.control.points.push_back({1, s, defl, 0.0}); }
  // Deflection and slope held at station `s` (KASE 3).
  void fix(int s) { data.control.points.push_back({3, s, 0.0, 0.0}); }

  solver::IterationOutcome run() {
    solver.prepare(data.stations.N, data.stations.h, data.control.points);
    const solver::IterationInput input{data.stations,
                                       data.control.MAXIT,
                                       data.control.DEFTOL,
                                       data.control.DEFMAX,
                                       data.curves.table,
                                       hinges,
                                       stiffness,
                                       stiffness_fixed};
    return solver::iterate(input, solver, w);
  }

  common::Data data;
  solver::DifferenceSolver solver;
  common::StationArray w;  // empty: no problem before
  std::vector<int> hinges;
  solver::StationStiffness stiffness;
  bool stiffness_fixed = false;

 private:
  double ei_;
};

}  // namespace lumbor::testing_support
