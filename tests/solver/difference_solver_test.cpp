// The difference solver checked against the mechanics of beams, beam-columns
// and beams on springs. Every expected value is a closed form; where the grid
// shifts the result, the shift is derived by hand (in the comment of the case)
// and added to the closed form, so each comparison is tight.
//
// Sign conventions that follow from the five-term equation (a positive Q at a
// station deflects the wall positively): with M_j = EI_j (w_{j-1} - 2 w_j +
// w_{j+1}) / h^2 the equation of station j reads
//   M_{j-1} - 2 M_j + M_{j+1} = h Q_j + (h/2) (P_{j+1} theta_{j+1} - P_{j-1} theta_{j-1}) + ...
// with theta the central-difference slope, i.e. EI w'''' - P w'' + k w = q in
// the limit. A stored P > 0 therefore stiffens the wall (tension) and a stored
// P < 0 is compression: EI w'''' + N w'' = q with N = -P.
#include "solver/difference_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "common/allocation_counter.h"
#include "common/errors.h"
#include "solver/iteration.h"
#include "solver/iteration_fixture.h"


namespace lumbor::solver {
namespace {

using common::SpecifiedPoint;
using common::StationArray;

constexpr double kPi = std::numbers::pi;

// A wall of n increments over the length `length`, uniform EI at stations
// 0 .. N (zero beyond the ends, as the station arrays hold it).
struct Wall {
  Wall(int increments, double wall_length, double stiffness)
      : n(increments), h(wall_length / increments), length(wall_length), ei(stiffness) {
    for (StationArray* a : {&EI, &Q, &S, &T, &R, &P, &w}) a->reset(n);
    for (int s = 0; s <= n; ++s) EI[s] = ei;
  }

  // Spreads a per-length value over stations 0 .. N as the load tables do:
  // value * h inside, half of it at the two end stations.
  void distribute(StationArray& a, double per_length) const {
    for (int s = 0; s <= n; ++s) a[s] += per_length * h * (s == 0 || s == n ? 0.5 : 1.0);
  }

  SolveChanges solve(const std::vector<SpecifiedPoint>& points, double deftol = 1.0,
                     double defmax = 1.0e30) {
    solver.prepare(n, h, points);
    return solver.solve(EI, Q, S, T, R, P, w, deftol, defmax);
  }

  double x(int s) const { return s * h; }

  int n;
  double h, length, ei;
  StationArray EI, Q, S, T, R, P, w;
  DifferenceSolver solver;
};

// Rounding bound for results that the grid reproduces exactly: the system is a
// fourth difference whose condition grows like N^4, so with N = 100 and double
// precision the recursion may lose about 1e-16 * 1e8 = 1e-8 of the result.
constexpr double kRounding = 1.0e-8;

constexpr double kEI = 1.0e10;     // lb-in2, a steel sheet pile per foot of wall
constexpr double kLength = 480.0;  // in

// ---- (1) cantilever fixed at the top by a deflection and a slope -------------------
//
// Fixed at station 0 by KASE 3 and loaded at the tip (station N). Inside the
// wall the grid gives the exact moment line; the reaction couple that holds
// the slope is shared by the equations of stations -1 and 1, so the moment of
// station 0 is half the fixed-end moment and the central slope condition
// w_{-1} = w_1 sets w_1 = h^2 M_0 / (2 EI) with that half moment. Summing the
// second differences from the top then gives, with c = F h^3 / EI,
//   tip load F:    w_N = c (N^3/3 - N^2/4 + N/6)          (closed form F L^3 / 3EI)
//   tip couple T:  w_N = -(T h^2 / EI) (N^2/2 - N/4)     (closed form -T L^2 / 2EI)
// i.e. relative errors -3/(4N) and -1/(2N): first order, from the halved
// moment at the held station. A held deflection d and slope theta without
// load move the wall rigidly: w = d + theta x at every station, exactly.
struct CantileverCase {
  const char* name;
  double tip_load, tip_couple, head_deflection, head_slope;
  double (*closed)(const Wall&, const CantileverCase&);
  double (*on_grid)(const Wall&, const CantileverCase&);
};

const CantileverCase kCantilevers[] = {
    {"tip load", 1000.0, 0.0, 0.0, 0.0,
     [](const Wall& b, const CantileverCase& c) {
       return c.tip_load * std::pow(b.length, 3) / (3.0 * b.ei);
     },
     [](const Wall& b, const CantileverCase& c) {
       const double n = b.n;
       return c.tip_load * std::pow(b.h, 3) / b.ei * (n * n * n / 3.0 - n * n / 4.0 + n / 6.0);
     }},
    {"tip couple", 0.0, 2.0e5, 0.0, 0.0,
     [](const Wall& b, const CantileverCase& c) {
       return -c.tip_couple * b.length * b.length / (2.0 * b.ei);
     },
     [](const Wall& b, const CantileverCase& c) {
       const double n = b.n;
       return -c.tip_couple * b.h * b.h / b.ei * (n * n / 2.0 - n / 4.0);
     }},
    {"held head moved rigidly", 0.0, 0.0, 0.25, -0.002,
     [](const Wall& b, const CantileverCase& c) {
       return c.head_deflection + c.head_slope * b.length;
     },
     [](const Wall& b, const CantileverCase& c) {
       return c.head_deflection + c.head_slope * b.length;
     }},
};

TEST(DifferenceSolverTest, CantileverFixedAtTheTop) {
  for (const CantileverCase& c : kCantilevers) {
    SCOPED_TRACE(c.name);
    Wall wall(100, kLength, kEI);
    wall.Q[wall.n] = c.tip_load;
    wall.T[wall.n] = c.tip_couple;
    wall.solve({{3, 0, c.head_deflection, c.head_slope}});

    EXPECT_DOUBLE_EQ(wall.w[0], c.head_deflection);
    EXPECT_NEAR((wall.w[1] - wall.w[-1]) / (2.0 * wall.h), c.head_slope, 1e-12);
    const double on_grid = c.on_grid(wall, c);
    const double closed = c.closed(wall, c);
    EXPECT_NEAR(wall.w[wall.n], on_grid, kRounding * std::fabs(closed));
    // The grid value stays within the first-order shift of the closed form.
    EXPECT_NEAR(wall.w[wall.n], closed, 0.76 / wall.n * std::fabs(closed) + 1e-12);
  }
}

// ---- (2) simply supported span under uniform load ----------------------------------
//
// Deflection 0 held at stations 0 and N (KASE 1). The moment line is exact
// on the grid (M = -q x (L - x) / 2), and the second difference of the exact
// deflection exceeds w'' by h^2 w''''/12 = h^2 q / (12 EI); the grid solution
// therefore lies above the closed form by e(x) = q h^2 x (L - x) / (24 EI):
//   w_mid = 5 q L^4 / (384 EI) + q h^2 L^2 / (96 EI),   relative shift 0.8 / N^2.
// A settled support (deflection d at station N) adds the straight line d x / L.
// Holding at midspan the slope the span has anyway (0 from a symmetric load,
// d / L from the settlement) needs no couple and leaves the result unchanged.
struct SpanCase {
  const char* name;
  double q, settlement;
  bool hold_midspan_slope;
};

const SpanCase kSpans[] = {
    {"uniform load", 2.0, 0.0, false},
    {"uniform load, zero slope held at midspan", 2.0, 0.0, true},
    {"settled support", 0.0, 0.5, false},
    {"load on settled supports, slope held at midspan", 2.0, 0.5, true},
};

TEST(DifferenceSolverTest, SimplySupportedSpanUnderUniformLoad) {
  for (const SpanCase& c : kSpans) {
    SCOPED_TRACE(c.name);
    Wall wall(100, kLength, kEI);
    const int mid = wall.n / 2;
    wall.distribute(wall.Q, c.q);
    std::vector<SpecifiedPoint> points = {{1, 0, 0.0, 0.0}};
    if (c.hold_midspan_slope) points.push_back({2, mid, 0.0, c.settlement / wall.length});
    points.push_back({1, wall.n, c.settlement, 0.0});
    wall.solve(points);

    const double L = wall.length;
    const double closed = 5.0 * c.q * std::pow(L, 4) / (384.0 * kEI) + c.settlement / 2.0;
    const double shift = c.q * wall.h * wall.h * L * L / (96.0 * kEI);
    EXPECT_NEAR(wall.w[mid], closed + shift, kRounding * std::fabs(closed));
    EXPECT_NEAR(wall.w[mid], closed, 0.81 / (wall.n * wall.n) * std::fabs(closed));
    EXPECT_NEAR(wall.w[0], 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(wall.w[wall.n], c.settlement);
  }
}

// ---- (3) long wall on Winkler springs with a load at its free head -----------------
//
// Springs k per length (S = k h, k h / 2 at the ends), load F at station 0.
// Closed form (Hetenyi, semi-infinite beam): w(x) = (2 F beta / k) e^{-beta x}
// cos(beta x), beta = (k / 4EI)^{1/4}. On the grid the interior equation has
// the decaying roots exp(lambda_h h) with lambda_h = lambda (1 - lambda^2 h^2 / 24),
// lambda = -beta (1 + i); the two equations at the head reduce to
// w''(0) = k h^2 w(0) / (12 EI) and EI w'''(0) - (k h^2 / 4) w'(0) = F. Solving
// to first order in h^2 gives the grid solution
//   w(x) = (2 F beta / k) (1 - (beta h)^2 / 4) e^{-beta' x} cos(beta'' x),
//   beta' = beta (1 + (beta h)^2 / 12),  beta'' = beta (1 - (beta h)^2 / 12),
// up to O((beta h)^4); the bound used for that remainder is (beta h)^4 itself.
// The wall is 16 / beta long: the wave sent back by its free toe is of order
// e^{-16} e^{-beta (L - x)} of the head deflection, below 1e-11 over the
// stations compared (beta x <= 6, one full wave).
TEST(DifferenceSolverTest, LongWallOnSpringsUnderHeadLoad) {
  const double k = 100.0;  // lb/in per in of wall
  const double beta = std::pow(k / (4.0 * kEI), 0.25);
  const double force = 1000.0;
  for (int n : {200, 400}) {
    SCOPED_TRACE("N = " + std::to_string(n));
    Wall wall(n, 16.0 / beta, kEI);
    wall.distribute(wall.S, k);
    wall.Q[0] = force;
    wall.solve({});

    const double head = 2.0 * force * beta / k;
    const double bh2 = std::pow(beta * wall.h, 2);
    EXPECT_NEAR(wall.w[0] / head - 1.0, -bh2 / 4.0, bh2 * bh2);
    const double decay = beta * (1.0 + bh2 / 12.0);
    const double wave = beta * (1.0 - bh2 / 12.0);
    for (int s = 0; beta * wall.x(s) <= 6.0; ++s) {
      const double x = wall.x(s);
      const double on_grid = head * (1.0 - bh2 / 4.0) * std::exp(-decay * x) * std::cos(wave * x);
      ASSERT_NEAR(wall.w[s], on_grid, bh2 * bh2 * head) << "station " << s;
      const double hetenyi = head * std::exp(-beta * x) * std::cos(beta * x);
      ASSERT_NEAR(wall.w[s], hetenyi, bh2 / 2.0 * head) << "station " << s;
    }
  }
}

// ---- (4) beam-column: simply supported span with axial load and a midspan load ------
//
// Span L held at stations 0 and N, point load F at midspan, axial force N
// spread over the stations as the load tables spread it (full inside, half at
// the end stations: the trapezoid rule, which keeps the scheme second order).
// Closed forms, with kappa = sqrt(N / EI) and u = kappa L / 2:
//   compression (stored P = -N):  w_mid = F / (2 N kappa) (tan u - u)
//   tension     (stored P = +N):  w_mid = F / (2 N kappa) (u - tanh u)
// Distributed rotational springs r (R = r h) enter the equation exactly as a
// tension r does (EI w'''' - r w'' = q), so they take the tension formula.
// The grid error is c h^2: it must fall fourfold from N = 100 to N = 200, and
// the Richardson value (4 w_200 - w_100) / 3 must then match the closed form
// to O(h^4) -- 1e-6 here, where (h / L)^4 = 1e-8.
struct BeamColumnCase {
  const char* name;
  double stored_P, r;  // per station / per length
  bool compression;
};

TEST(DifferenceSolverTest, BeamColumnUnderMidspanLoad) {
  const double euler = kPi * kPi * kEI / (kLength * kLength);
  const double axial = 0.5 * euler;  // compression amplifies the bending about twofold
  const BeamColumnCase cases[] = {
      {"compression", -axial, 0.0, true},
      {"tension", axial, 0.0, false},
      {"rotational springs", 0.0, axial, false},
  };
  const double force = 1000.0;
  const double kappa = std::sqrt(axial / kEI);
  const double u = kappa * kLength / 2.0;

  for (const BeamColumnCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double closed =
        force / (2.0 * axial * kappa) * (c.compression ? std::tan(u) - u : u - std::tanh(u));
    double midspan[2];
    for (int i = 0; i < 2; ++i) {
      Wall wall(100 * (i + 1), kLength, kEI);
      wall.distribute(wall.P, c.stored_P / wall.h);
      wall.distribute(wall.R, c.r);
      wall.Q[wall.n / 2] = force;
      wall.solve({{1, 0, 0.0, 0.0}, {1, wall.n, 0.0, 0.0}});
      midspan[i] = wall.w[wall.n / 2];
    }
    const double error100 = midspan[0] - closed;
    const double error200 = midspan[1] - closed;
    EXPECT_LT(std::fabs(error100), 1e-3 * closed);
    EXPECT_NEAR(error100 / error200, 4.0, 0.2);
    EXPECT_NEAR((4.0 * midspan[1] - midspan[0]) / 3.0, closed, 1e-6 * closed);
  }
  // The amplification of the simple-beam deflection F L^3 / 48 EI is close to
  // 1 / (1 - N / N_euler) = 2 under compression.
  Wall wall(200, kLength, kEI);
  wall.distribute(wall.P, -axial / wall.h);
  wall.Q[wall.n / 2] = force;
  wall.solve({{1, 0, 0.0, 0.0}, {1, wall.n, 0.0, 0.0}});
  const double simple = force * std::pow(kLength, 3) / (48.0 * kEI);
  EXPECT_NEAR(wall.w[wall.n / 2] / simple, 2.0, 0.05);
}

// ---- (5) slopes held alone (KASE 2) -----------------------------------------------
//
// Guided cantilever: fixed at the top (KASE 3), slope 0 held at the tip
// (KASE 2, its deflection free), tip load F. The grid gives the exact moment
// line M = F (L/2 - x) inside and half the end moments at stations 0 and N
// (each end couple is shared as in the cantilever above); summing the second
// differences with w_{-1} = w_1 and w_{N+1} = w_{N-1} gives
//   w_N = (F h^3 / EI) (N^3/12 - N^2/8 + N/6),   closed form F L^3 / (12 EI).
TEST(DifferenceSolverTest, GuidedCantileverHoldsTipSlope) {
  Wall wall(100, kLength, kEI);
  const double force = 1000.0;
  wall.Q[wall.n] = force;
  wall.solve({{3, 0, 0.0, 0.0}, {2, wall.n, 0.0, 0.0}});

  const double n = wall.n;
  const double closed = force * std::pow(kLength, 3) / (12.0 * kEI);
  const double on_grid =
      force * std::pow(wall.h, 3) / kEI * (n * n * n / 12.0 - n * n / 8.0 + n / 6.0);
  EXPECT_NEAR(wall.w[wall.n], on_grid, kRounding * closed);
  EXPECT_NEAR(wall.w[wall.n], closed, 1.5 / n * closed);
  EXPECT_NEAR((wall.w[wall.n + 1] - wall.w[wall.n - 1]) / (2.0 * wall.h), 0.0, 1e-15);
}

// Simply supported span (KASE 1 at stations 0 and N = 2m) turned by a slope
// theta held at midspan (KASE 2), no load. Closed form: the couple
// 12 EI theta / L at midspan; with a = L / 2, w(x) = -theta x (a^2 - x^2) / (2 a^2)
// on the first half, antisymmetric about midspan. On the grid the moment is
// linear on each half and zero (the mean of its two sides) at midspan, the
// deflection is the cubic w_j = s (j^3 - m^2 j) / (6 EI), and the slope
// condition w_{m+1} - w_{m-1} = 2 h theta fixes s:
//   w_j = h theta (j^3 - m^2 j) / ((m - 1)(2m - 1)),  relative shift ~ 3 / (2m).
TEST(DifferenceSolverTest, SlopeHeldAtMidspanTurnsSpan) {
  Wall wall(100, kLength, kEI);
  const int m = wall.n / 2;
  const double theta = 0.004;
  wall.solve({{1, 0, 0.0, 0.0}, {2, m, 0.0, theta}, {1, wall.n, 0.0, 0.0}});

  const double a = wall.length / 2.0;
  const double scale = theta * a / (3.0 * std::sqrt(3.0));  // largest deflection
  for (int j : {10, 25, 29, 40}) {
    SCOPED_TRACE("station " + std::to_string(j));
    const double x = wall.x(j);
    const double closed = -theta * x * (a * a - x * x) / (2.0 * a * a);
    const double on_grid =
        wall.h * theta * (double(j) * j * j - double(m) * m * j) / ((m - 1.0) * (2.0 * m - 1.0));
    EXPECT_NEAR(wall.w[j], on_grid, kRounding * scale);
    EXPECT_NEAR(wall.w[wall.n - j], -on_grid, kRounding * scale);
    EXPECT_NEAR(wall.w[j], closed, 1.6 / m * scale);
  }
  EXPECT_NEAR(wall.w[m], 0.0, kRounding * scale);
  EXPECT_NEAR((wall.w[m + 1] - wall.w[m - 1]) / (2.0 * wall.h), theta, 1e-12);
}

// ---- (6) station codes and the points the recursion cannot hold --------------------

struct CodeCase {
  const char* name;
  std::vector<SpecifiedPoint> points;
  std::vector<std::pair<int, int>> codes;  // station, code
};

TEST(DifferenceSolverTest, BuildsStationCodes) {
  const CodeCase cases[] = {
      {"no points", {}, {{-3, 1}, {-1, 1}, {0, 1}, {10, 1}, {13, 1}}},
      {"deflections at the fictitious stations",
       {{0, -1, 0, 0}, {1, 11, 0, 0}},
       {{-1, 2}, {0, 1}, {10, 1}, {11, 2}}},
      {"deflection and slope at the top", {{3, 0, 0, 0}}, {{-1, 3}, {0, 4}, {1, 5}, {2, 1}}},
      {"slope alone, then a deflection two stations on",
       {{2, 4, 0, 0}, {1, 6, 0, 0}},
       {{3, 3}, {4, 1}, {5, 5}, {6, 2}, {7, 1}}},
      {"deflection, then a slope two stations on",
       {{1, 4, 0, 0}, {2, 6, 0, 0}},
       {{4, 2}, {5, 3}, {6, 1}, {7, 5}}},
      {"neighbouring deflections", {{1, 4, 0, 0}, {0, 5, 0, 0}}, {{4, 2}, {5, 2}}},
      {"KASE 7 holds both at the bottom", {{7, 10, 0, 0}}, {{9, 3}, {10, 4}, {11, 5}}},
      {"deflection and slope records at one station",
       {{1, 4, 0, 0}, {2, 4, 0, 0}},
       {{3, 3}, {4, 2}, {5, 5}}},
      {"a later slope point takes the station after an earlier one",
       {{2, 4, 0, 0}, {2, 6, 0, 0}},
       {{3, 3}, {4, 1}, {5, 3}, {6, 1}, {7, 5}}},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    DifferenceSolver solver;
    solver.prepare(10, 12.0, c.points);
    for (const auto& [station, code] : c.codes) {
      EXPECT_EQ(solver.code(station), code) << "station " << station;
    }
  }
}

TEST(DifferenceSolverTest, PointsStayInStepAcrossNeighbours) {
  // A slope held at station 4 and a deflection at station 6: the deflection
  // must reach station 6, not the slope point. A rigid turn w = d0 + theta x
  // satisfies both, and the solution must be that line.
  Wall wall(10, 120.0, kEI);
  const double theta = 0.01, d0 = 0.1;
  wall.solve({{1, 0, d0, 0.0}, {2, 4, 0.0, theta}, {1, 6, d0 + theta * wall.x(6), 0.0}});
  for (int s = -1; s <= wall.n + 1; ++s) {
    EXPECT_NEAR(wall.w[s], d0 + theta * wall.x(s), 1e-12) << "station " << s;
  }
}

// ---- (7) specified points that share or touch stations -----------------------------
//
// A deflection record and a slope record at one station hold the wall exactly
// as one record giving both, in either order. Checked on the cantilever of
// (1), fixed at its head or at its base, and moved rigidly by the held
// deflection d and slope theta: w = d + theta (x - x_held) + the on-grid tip
// deflection under the load at the free end.
struct SharedStationCase {
  const char* name;
  bool at_base;
  bool slope_first;
};

TEST(DifferenceSolverTest, DeflectionAndSlopeRecordsAtOneStationHoldLikeOneRecord) {
  const SharedStationCase cases[] = {
      {"head, deflection record first", false, false},
      {"head, slope record first", false, true},
      {"base, deflection record first", true, false},
      {"base, slope record first", true, true},
  };
  const double force = 1000.0, d = 0.25, theta = -0.002;
  for (const SharedStationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = 100;
    const int held = c.at_base ? n : 0;
    const int free_end = c.at_base ? 0 : n;
    const SpecifiedPoint deflection{1, held, d, 0.0};
    const SpecifiedPoint slope{2, held, 0.0, theta};

    Wall two(n, kLength, kEI);
    two.Q[free_end] = force;
    two.solve(c.slope_first ? std::vector<SpecifiedPoint>{slope, deflection}
                            : std::vector<SpecifiedPoint>{deflection, slope});
    Wall one(n, kLength, kEI);
    one.Q[free_end] = force;
    one.solve({{3, held, d, theta}});

    for (int s = -1; s <= n + 1; ++s) EXPECT_DOUBLE_EQ(two.w[s], one.w[s]) << "station " << s;
    const double nn = n;
    const double bending =
        force * std::pow(two.h, 3) / kEI * (nn * nn * nn / 3.0 - nn * nn / 4.0 + nn / 6.0);
    const double rigid = d + theta * (two.x(free_end) - two.x(held));
    EXPECT_NEAR(two.w[free_end], rigid + bending, kRounding * bending);
  }
}

// Two deflection records at one station: the later one holds, and the point
// after them keeps its own values. No load and no springs, so the wall lies
// on the straight line through what is held.
struct LaterPointCase {
  const char* name;
  SpecifiedPoint third;
  double head, slope;  // the line w = head + slope x
};

TEST(DifferenceSolverTest, LaterDeflectionAtOneStationHoldsAndLaterPointsKeepTheirValues) {
  const int n = 10;
  const double length = 120.0;
  const LaterPointCase cases[] = {
      {"then a deflection at the toe", {1, n, 0.7, 0.0}, 0.2, 0.5 / length},
      {"then a slope inside the wall", {2, 5, 0.0, 0.01}, 0.2, 0.01},
      {"then a deflection and slope at the toe", {3, n, 0.2 + 0.01 * length, 0.01}, 0.2, 0.01},
  };
  for (const LaterPointCase& c : cases) {
    SCOPED_TRACE(c.name);
    Wall wall(n, length, kEI);
    wall.solve({{1, 0, 0.5, 0.0}, {1, 0, 0.2, 0.0}, c.third});
    for (int s = -1; s <= n + 1; ++s) {
      EXPECT_NEAR(wall.w[s], c.head + c.slope * wall.x(s), 1e-12) << "station " << s;
    }
  }
}

// Points whose codes interleave, checked against a second method: the
// difference equations of stations -1 .. N+1 as one dense system with one
// unknown reaction per condition that holds -- a force in the equation of a
// held deflection; a couple at a held slope, which enters the equations of
// the stations either side of it with opposite signs -- and the conditions
// as rows of their own, solved by Gaussian elimination. Which conditions hold
// is written out for each case: a later point overwrites the codes of an
// earlier one where they touch.
struct Condition {
  bool slope;  // else a deflection
  int station;
  double value;
};

std::vector<double> dense_solution(const Wall& wall, const std::vector<Condition>& held) {
  const int n = wall.n;
  const double h = wall.h;
  const std::size_t stations = static_cast<std::size_t>(n) + 3;  // -1 .. N+1
  const std::size_t size = stations + held.size();
  std::vector<std::vector<double>> m(size, std::vector<double>(size + 1, 0.0));
  const auto col = [](int s) { return static_cast<std::size_t>(s + 1); };
  const auto on_grid = [n](int s) { return s >= -1 && s <= n + 1; };
  const auto& EI = wall.EI;
  const auto& P = wall.P;
  const auto& R = wall.R;
  for (int j = -1; j <= n + 1; ++j) {
    std::vector<double>& row = m[col(j)];
    const double terms[5] = {
        EI[j - 1] - h / 4.0 * (h * P[j - 1] + R[j - 1]),
        -2.0 * (EI[j - 1] + EI[j]),
        EI[j - 1] + 4.0 * EI[j] + EI[j + 1] + h * h * h * wall.S[j] +
            h / 4.0 * (h * (P[j - 1] + P[j + 1]) + R[j - 1] + R[j + 1]),
        -2.0 * (EI[j] + EI[j + 1]),
        EI[j + 1] - h / 4.0 * (h * P[j + 1] + R[j + 1]),
    };
    for (int t = 0; t < 5; ++t) {
      if (on_grid(j - 2 + t)) row[col(j - 2 + t)] += terms[t];
    }
    row[size] = h * h * h * wall.Q[j] + h * h / 2.0 * (wall.T[j + 1] - wall.T[j - 1]);
  }
  for (std::size_t i = 0; i < held.size(); ++i) {
    const Condition& c = held[i];
    std::vector<double>& row = m[stations + i];
    const std::size_t reaction = stations + i;
    if (c.slope) {
      m[col(c.station - 1)][reaction] = 1.0;
      m[col(c.station + 1)][reaction] = -1.0;
      row[col(c.station + 1)] = 1.0;
      row[col(c.station - 1)] = -1.0;
      row[size] = 2.0 * h * c.value;
    } else {
      m[col(c.station)][reaction] = 1.0;
      row[col(c.station)] = 1.0;
      row[size] = c.value;
    }
  }
  for (std::size_t k = 0; k < size; ++k) {
    std::size_t pivot = k;
    for (std::size_t r = k + 1; r < size; ++r) {
      if (std::fabs(m[r][k]) > std::fabs(m[pivot][k])) pivot = r;
    }
    std::swap(m[k], m[pivot]);
    for (std::size_t r = k + 1; r < size; ++r) {
      const double factor = m[r][k] / m[k][k];
      for (std::size_t q = k; q <= size; ++q) m[r][q] -= factor * m[k][q];
    }
  }
  std::vector<double> x(size, 0.0);
  for (std::size_t k = size; k-- > 0;) {
    double sum = m[k][size];
    for (std::size_t q = k + 1; q < size; ++q) sum -= m[k][q] * x[q];
    x[k] = sum / m[k][k];
  }
  x.resize(stations);
  return x;
}

struct InterleavedCase {
  const char* name;
  std::vector<SpecifiedPoint> points;
  std::vector<Condition> held;
};

TEST(DifferenceSolverTest, InterleavedPointsMatchTheDenseSystem) {
  const InterleavedCase cases[] = {
      {"deflection and slope records at one station",
       {{1, 6, 0.1, 0.0}, {2, 6, 0.0, 0.004}},
       {{false, 6, 0.1}, {true, 6, 0.004}}},
      {"slope and deflection records at one station",
       {{2, 6, 0.0, 0.004}, {0, 6, 0.1, 0.0}},
       {{false, 6, 0.1}, {true, 6, 0.004}}},
      {"two deflections at one station, then a slope",
       {{1, 3, 0.3, 0.0}, {1, 3, 0.1, 0.0}, {2, 8, 0.0, -0.003}},
       {{false, 3, 0.1}, {true, 8, -0.003}}},
      {"slope, then a deflection right after it",
       {{2, 4, 0.0, 0.004}, {1, 5, 0.05, 0.0}},
       {{true, 4, 0.004}, {false, 5, 0.05}}},
      {"deflection and slope, then a deflection right after it",
       {{3, 4, 0.1, 0.004}, {1, 5, 0.05, 0.0}},
       {{false, 4, 0.1}, {true, 4, 0.004}, {false, 5, 0.05}}},
      {"slopes at neighbouring stations",
       {{2, 4, 0.0, 0.004}, {2, 5, 0.0, -0.002}},
       {{true, 4, 0.004}, {true, 5, -0.002}}},
      {"slopes two stations apart",
       {{2, 4, 0.0, 0.004}, {2, 6, 0.0, -0.002}},
       {{true, 4, 0.004}, {true, 6, -0.002}}},
      {"a chain of slopes two stations apart",
       {{2, 3, 0.0, 0.004}, {2, 5, 0.0, -0.002}, {7, 7, 0.08, 0.001}},
       {{true, 3, 0.004}, {true, 5, -0.002}, {false, 7, 0.08}, {true, 7, 0.001}}},
      {"deflection and slope at neighbouring stations: the second slope takes the first "
       "deflection's station",
       {{3, 4, 0.1, 0.004}, {3, 5, 0.05, -0.002}},
       {{true, 4, 0.004}, {true, 5, -0.002}, {false, 5, 0.05}}},
      {"deflection, then a slope next to it: the slope takes the deflection's station",
       {{1, 4, 0.1, 0.0}, {2, 5, 0.0, 0.004}},
       {{true, 5, 0.004}}},
      {"held head, then deflection and slope, then a slope sharing a station",
       {{1, 0, 0.0, 0.0}, {3, 4, 0.1, 0.004}, {2, 6, 0.0, -0.002}},
       {{false, 0, 0.0}, {true, 4, 0.004}, {false, 4, 0.1}, {true, 6, -0.002}}},
  };
  for (const InterleavedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A 12 ft wall on springs (beta L about 1, so the held slopes take real
    // couples) under a uniform load, a point load, an applied couple, a light
    // axial compression and rotational springs.
    Wall wall(12, 144.0, kEI);
    wall.distribute(wall.S, 100.0);
    wall.distribute(wall.Q, 2.0);
    wall.distribute(wall.P, -50.0);
    wall.distribute(wall.R, 1.0e5);
    wall.Q[10] += 500.0;
    wall.T[2] = 2.0e4;
    wall.solve(c.points);

    for (const Condition& held : c.held) {
      if (held.slope) {
        const double slope = (wall.w[held.station + 1] - wall.w[held.station - 1]) / (2.0 * wall.h);
        EXPECT_NEAR(slope, held.value, 1e-12) << "slope at station " << held.station;
      } else {
        EXPECT_EQ(wall.w[held.station], held.value) << "deflection at station " << held.station;
      }
    }
    const std::vector<double> dense = dense_solution(wall, c.held);
    double scale = 0.0;
    for (double v : dense) scale = std::max(scale, std::fabs(v));
    for (int s = -1; s <= wall.n + 1; ++s) {
      EXPECT_NEAR(wall.w[s], dense[static_cast<std::size_t>(s + 1)], 1e-9 * scale)
          << "station " << s;
    }
  }
}

struct RefusedCase {
  const char* name;
  std::vector<SpecifiedPoint> points;
  const char* message;
};

TEST(DifferenceSolverTest, RefusesPointsItCannotHold) {
  const RefusedCase cases[] = {
      {"above the wall",
       {{1, -2, 0, 0}},
       "ERROR -- SPECIFIED POINT 1 AT STATION -2 IS OUTSIDE THE WALL"},
      {"below the wall",
       {{1, 0, 0, 0}, {1, 12, 0, 0}},
       "ERROR -- SPECIFIED POINT 2 AT STATION 12 IS OUTSIDE THE WALL"},
      {"slope at station -1",
       {{2, -1, 0, 0}},
       "ERROR -- SLOPE SPECIFIED AT STATION -1 (POINT 1) CANNOT BE HELD"},
      {"deflection and slope at station N+1",
       {{1, 3, 0, 0}, {3, 11, 0, 0}},
       "ERROR -- SLOPE SPECIFIED AT STATION 11 (POINT 2) CANNOT BE HELD"},
      {"stations out of order",
       {{1, 5, 0, 0}, {1, 3, 0, 0}},
       "ERROR STOP -- STATIONS NOT IN ORDER"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    DifferenceSolver solver;
    try {
      solver.prepare(10, 12.0, c.points);
      ADD_FAILURE() << "accepted";
    } catch (const common::InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(DifferenceSolverTest, RefusesGridItCannotBuild) {
  DifferenceSolver solver;
  EXPECT_THROW(solver.prepare(0, 12.0, {}), common::InputError);
  EXPECT_THROW(solver.prepare(-5, 12.0, {}), common::InputError);
  EXPECT_THROW(solver.prepare(10, 0.0, {}), common::InputError);
  EXPECT_THROW(solver.prepare(10, std::nan(""), {}), common::InputError);

  // Solving before the codes exist, or on arrays of a smaller grid, is a
  // program error and must not run past the arrays.
  StationArray small;
  small.reset(5);
  StationArray w;
  w.reset(5);
  EXPECT_THROW(solver.solve(small, small, small, small, small, small, w, 1.0, 1.0),
               std::logic_error);
  solver.prepare(10, 12.0, {});
  EXPECT_THROW(solver.solve(small, small, small, small, small, small, w, 1.0, 1.0),
               std::invalid_argument);
  EXPECT_THROW(solver.code(14), std::out_of_range);
}

// ---- what the back substitution reports, zero pivots, allocation -------------------

TEST(DifferenceSolverTest, ReportsChangesOverStationsZeroToN) {
  // The head held at 0 with slope 0.001 and no load: w = 0.001 x on a wall of
  // 10 stations 12 in apart, i.e. 0.012 s at station s. Previous deflections
  // 0 everywhere except 5 at stations -1 and N+1, which must not be compared.
  Wall wall(10, 120.0, kEI);
  wall.w[-1] = 5.0;
  wall.w[wall.n + 1] = 5.0;
  wall.w[wall.n + 2] = 7.0;  // left over; the solve clears it
  const SolveChanges changes = wall.solve({{3, 0, 0.0, 0.001}}, 0.05, 0.1);
  // |w_s| = 0.012 s > 0.05 for s = 5 .. 10 (6 stations); > 0.1 for s = 9, 10.
  EXPECT_EQ(changes.exceeding, 6);
  EXPECT_NEAR(changes.max_change, 0.12, 1e-12);
  EXPECT_EQ(changes.beyond_limit, 2);
  EXPECT_EQ(wall.w[wall.n + 2], 0.0);
  EXPECT_EQ(wall.w[wall.n + 3], 0.0);
  EXPECT_NEAR(wall.w[wall.n + 1], 0.132, 1e-12);

  // Solving again from these deflections changes nothing.
  const SolveChanges again =
      wall.solver.solve(wall.EI, wall.Q, wall.S, wall.T, wall.R, wall.P, wall.w, 0.05, 0.1);
  EXPECT_EQ(again.exceeding, 0);
  EXPECT_LT(again.max_change, 1e-12);
  EXPECT_EQ(again.beyond_limit, 2);
}

TEST(DifferenceSolverTest, DeflectionsThatAreNotNumbersNeverLookClosed) {
  Wall wall(10, 120.0, kEI);
  wall.Q[4] = std::nan("");
  const SolveChanges changes = wall.solve({{3, 0, 0.0, 0.0}}, 0.05, 0.1);
  EXPECT_GT(changes.exceeding, 0);
  EXPECT_TRUE(std::isnan(changes.max_change));
  EXPECT_GT(changes.beyond_limit, 0);
}

TEST(DifferenceSolverTest, ZeroPivotsGiveZeroNotNaN) {
  // A wall with no stiffness at all: every pivot is zero, so every free
  // station gets w = 0. The slope held at station 5 still states
  // w_4 = w_6 - 2 h theta, and station 6 after it has no pivot either,
  // so w_6 = 0 and w_4 = -2 h theta.
  Wall wall(10, 120.0, 0.0);
  const double theta = 0.01;
  wall.solve({{2, 5, 0.0, theta}});
  for (int s = -1; s <= wall.n + 1; ++s) {
    EXPECT_EQ(wall.w[s], s == 4 ? -2.0 * wall.h * theta : 0.0) << "station " << s;
  }
}

TEST(DifferenceSolverTest, SolveAllocatesNothing) {
  Wall wall(400, kLength, kEI);
  wall.distribute(wall.S, 10.0);
  wall.distribute(wall.Q, 1.0);
  const std::vector<SpecifiedPoint> points = {{1, 0, 0.0, 0.0}, {2, 200, 0.0, 0.0}};
  wall.solver.prepare(wall.n, wall.h, points);
  const long before = testing_support::allocations_so_far();
  for (int i = 0; i < 3; ++i) {
    wall.solver.solve(wall.EI, wall.Q, wall.S, wall.T, wall.R, wall.P, wall.w, 1e-6, 10.0);
  }
  EXPECT_EQ(testing_support::allocations_so_far() - before, 0);
}

// The nonlinear iteration sizes everything before its first pass, so a run of
// 80 iterations (curves read at every pass, oscillation tests and relaxation
// after the 40th, stiffness updates and hinges) allocates exactly as often as
// a run of one. Station 2 alternates between two branches of its curve and
// never closes (the wall of the relaxation test of the iteration).
TEST(DifferenceSolverTest, IterationLoopAllocatesNothing) {
  const auto allocations_of_run = [](int maxit) {
    testing_support::TestWall wall(4, 1.0, 0.0);
    wall.data.control.MAXIT = maxit;
    wall.data.control.DEFTOL = 1e-6;
    wall.data.stations.Q[2] = 15.0;
    wall.data.stations.S[2] = 1.0;
    wall.data.curves.table.push_back(testing_support::make_curve(2, 0, {0, 1, 2}, {0, -10, 0}));
    wall.data.curves.table.push_back(testing_support::make_curve(3, 1, {0, 1}, {0, -1}));
    wall.data.curves.table.push_back(testing_support::make_curve(4, 0, {0, 1}, {0, -1}));
    wall.hinges = {1, 3};
    const long before = testing_support::allocations_so_far();
    const IterationOutcome out = wall.run();
    const long count = testing_support::allocations_so_far() - before;
    EXPECT_EQ(out.outcome, common::Outcome::LimitNotClosed);
    EXPECT_EQ(out.count, maxit);
    return std::pair{count, out.relaxations};
  };
  const auto [one, no_relaxation] = allocations_of_run(1);
  const auto [eighty, relaxations] = allocations_of_run(80);
  EXPECT_EQ(no_relaxation, 0);
  EXPECT_GT(relaxations, 0);  // the relaxation path ran
  EXPECT_EQ(eighty, one);
}

}  // namespace
}  // namespace lumbor::solver
