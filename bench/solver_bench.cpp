// One solve of the difference equations for a tied-back sheet-pile wall, at
// the grid size of the fixed station arrays (N = 407) and at a ten times
// finer grid. The codes are built once; only the solve is timed, as the
// nonlinear iteration calls it once per iteration.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/data.h"
#include "common/station_array.h"
#include "solver/difference_solver.h"

namespace {

using lumbor::common::SpecifiedPoint;
using lumbor::common::StationArray;

// A 40 ft wall, excavated to 20 ft, one tie back 5 ft below the top.
struct TiedBackWall {
  explicit TiedBackWall(int increments) : n(increments), h(480.0 / increments) {
    for (StationArray* a : {&EI, &Q, &S, &T, &R, &P, &w}) a->reset(n);
    const double dredge_line = 240.0;   // in
    const double soil_modulus = 850.0;  // lb/in per in of wall: S ~ 1000 lb/in at N = 407
    const double active = 0.275;        // lb/in per in of depth: 120 pcf, Ka 1/3, 1 ft of wall
    const int tie_back = static_cast<int>(60.0 / h + 0.5);
    for (int s = 0; s <= n; ++s) {
      const double x = s * h;
      const double end = (s == 0 || s == n) ? 0.5 : 1.0;
      EI[s] = 1.0e10;        // lb-in2
      P[s] = -2000.0 * end;  // compression from the vertical part of the tie-back force
      if (x <= dredge_line) {
        Q[s] = active * x * h * end;
      } else {
        Q[s] = active * dredge_line * h * end;  // net pressure held below the dredge line
        S[s] = soil_modulus * h * end;
      }
    }
    S[tie_back] += 5.0e4;  // lb/in
    Q[tie_back] -= 1.0e4;  // lb, prestress
  }

  int n;
  double h;
  StationArray EI, Q, S, T, R, P, w;
};

void BM_SolveWall(benchmark::State& state) {
  TiedBackWall wall(static_cast<int>(state.range(0)));
  lumbor::solver::DifferenceSolver solver;
  const std::vector<SpecifiedPoint> points;  // free head and toe: the springs hold the wall
  solver.prepare(wall.n, wall.h, points);
  for (auto _ : state) {
    auto changes =
        solver.solve(wall.EI, wall.Q, wall.S, wall.T, wall.R, wall.P, wall.w, 1e-5, 10.0);
    benchmark::DoNotOptimize(changes);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (wall.n + 3));
  state.counters["w_top_in"] = wall.w[0];
}
BENCHMARK(BM_SolveWall)->Arg(407)->Arg(4000);

}  // namespace

BENCHMARK_MAIN();
