// The nonlinear iteration: how curves are paired and spread over the stations,
// the straight segment under a deflection, the stopping rules and their counts,
// relaxation of an alternating solution, hinges, the stiffness update across
// problems, and solutions checked against closed forms (a beam on a Winkler
// foundation, a cantilever held by a yielded soil spring). Also the text of the
// iteration monitoring.
#include "solver/iteration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/limits.h"
#include "common/report_writer.h"
#include "solver/iteration_fixture.h"
#include "solver/iteration_log.h"

namespace lumbor::solver {
namespace {

using common::Outcome;
using common::PyCurve;
using testing_support::make_curve;
using testing_support::TestWall;

// ---- relaxation factors -----------------------------------------------------------

TEST(RelaxationFactor, RunsThroughTheOddMultiplesOfHalfSteps) {
  // 0.5 first, then for d = 2, 4, ... 64 the odd multiples of 1/(2d) in turn,
  // after which the sequence starts again.
  std::vector<double> expected{0.5};
  for (int d = 2; d <= 64; d *= 2) {
    for (int j = 0; j < d; ++j) expected.push_back((2.0 * j + 1.0) / (2.0 * d));
  }
  ASSERT_EQ(expected.size(), 127u);
  for (int r = 0; r < 381; ++r) {
    SCOPED_TRACE("r = " + std::to_string(r));
    EXPECT_DOUBLE_EQ(relaxation_factor(r), expected[static_cast<std::size_t>(r % 127)]);
    EXPECT_GT(relaxation_factor(r), 0.0);
    EXPECT_LT(relaxation_factor(r), 1.0);
  }
  EXPECT_DOUBLE_EQ(relaxation_factor(3), 0.125);
  EXPECT_DOUBLE_EQ(relaxation_factor(126), 127.0 / 128.0);
  EXPECT_DOUBLE_EQ(relaxation_factor(127), 0.5);
}

// ---- the segment under a deflection -----------------------------------------------

struct SegmentCase {
  std::string name;
  PyCurve curve;
  double y;
  double stiffness, load, resistance;
};

// Points (0, 0), (1, -10), (3, -14): a first segment of slope -10, a second of -2
// whose line passes through -8 at zero deflection.
const PyCurve kSoftening = make_curve(5, 0, {0, 1, 3}, {0, -10, -14});

const SegmentCase kSegmentCases[] = {
    {"BelowFirstPointExtendsFirstSegment", kSoftening, -0.5, 10, 0, 5},
    {"InsideFirstSegment", kSoftening, 0.5, 10, 0, -5},
    {"AtAPointTakesTheSegmentBelowIt", kSoftening, 1.0, 10, 0, -10},
    {"InsideSecondSegment", kSoftening, 2.0, 2, -8, -12},
    {"AboveLastPointExtendsLastSegment", kSoftening, 5.0, 2, -8, -18},
    {"TwoPointsUseTheirOneSegment", make_curve(5, 0, {-1, 1}, {30, 10}), 4.0, 10, 20, -20},
    {"SegmentOfZeroLengthGivesNothing", make_curve(5, 0, {0, 0, 1}, {0, -5, -10}), -1.0, 0, 0, 0},
    {"SinglePointGivesNothing", make_curve(5, 0, {1}, {-10}), 1.0, 0, 0, 0},
    // At a point repeated (a jump in p), the segment below the jump.
    {"AtARepeatedPointTakesTheSegmentBelowTheJump",
     make_curve(5, 0, {0, 1, 1, 2}, {0, -10, -20, -30}), 1.0, 10, 0, -10},
    {"NaNDeflectionTakesTheLastSegment", kSoftening, std::nan(""), 2, -8, std::nan("")},
};

class CurveSegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(CurveSegmentTest, StiffnessLoadAndResistance) {
  const SegmentCase& c = GetParam();
  const auto expect_values = [&c](const CurveValues& v) {
    EXPECT_DOUBLE_EQ(v.stiffness, c.stiffness);
    EXPECT_DOUBLE_EQ(v.load, c.load);
    if (std::isnan(c.resistance)) {
      EXPECT_TRUE(std::isnan(v.resistance));
    } else {
      EXPECT_DOUBLE_EQ(v.resistance, c.resistance);
    }
  };
  expect_values(curve_values(c.curve, c.y));
  // The same segment found by halving, for every curve whose deflections rise.
  if (deflections_ascend(c.curve)) expect_values(curve_values(c.curve, c.y, true));
}

TEST(CurveSegment, HalvingFindsTheSegmentTheWalkFinds) {
  // Rising curves of 2 to 34 points with repeated deflections, probed at every
  // point, between points and beyond both ends.
  std::mt19937 random(16);
  std::uniform_int_distribution<int> step(0, 3);  // 0: a repeated deflection
  for (int points = 2; points <= common::kMaxCurvePoints; ++points) {
    PyCurve curve = make_curve(5, 0, {}, {});
    curve.n = points;
    double at = -5.0;
    for (std::size_t j = 0; j < static_cast<std::size_t>(points); ++j) {
      at += 0.5 * step(random);
      curve.y[j] = at;
      curve.p[j] = -3.0 * static_cast<double>(j) - 0.25 * at * at;
    }
    ASSERT_TRUE(deflections_ascend(curve));
    for (double probe = curve.y[0] - 1.0; probe <= at + 1.0; probe += 0.25) {
      SCOPED_TRACE("points " + std::to_string(points) + ", y " + std::to_string(probe));
      const CurveValues walk = curve_values(curve, probe);
      const CurveValues halving = curve_values(curve, probe, true);
      EXPECT_EQ(walk.stiffness, halving.stiffness);
      EXPECT_EQ(walk.load, halving.load);
      EXPECT_EQ(walk.resistance, halving.resistance);
      // Every guess, right or wrong or out of range, ends on the same segment.
      for (int guess = -1; guess <= points; ++guess) {
        int segment = guess;
        const CurveValues guessed = curve_values(curve, probe, true, segment);
        EXPECT_EQ(walk.stiffness, guessed.stiffness) << "guess " << guess;
        EXPECT_EQ(walk.load, guessed.load) << "guess " << guess;
        EXPECT_EQ(walk.resistance, guessed.resistance) << "guess " << guess;
      }
    }
    // A NaN deflection takes the last segment whatever the guess.
    for (int guess = -1; guess <= points; ++guess) {
      int segment = guess;
      curve_values(curve, std::nan(""), true, segment);
      EXPECT_EQ(segment, points - 2) << "points " << points << ", guess " << guess;
    }
  }
}

TEST(CurveSegment, FallingOrNaNDeflectionsDoNotAscend) {
  EXPECT_TRUE(deflections_ascend(make_curve(5, 0, {0, 0, 1}, {0, 1, 2})));
  EXPECT_FALSE(deflections_ascend(make_curve(5, 0, {0, 2, 1}, {0, 1, 2})));
  EXPECT_FALSE(deflections_ascend(make_curve(5, 0, {0, std::nan(""), 1}, {0, 1, 2})));
  // A pair takes each curve's own answer.
  const std::vector<PyCurve> curves = {make_curve(4, 1, {0, 1}, {0, 1}),
                                       make_curve(6, 0, {1, 0}, {0, 1})};
  const std::vector<CurvePair> pairs = pair_curves(curves);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_TRUE(pairs[0].upper_ascending);
  EXPECT_FALSE(pairs[0].lower_ascending);
}

INSTANTIATE_TEST_SUITE_P(Curves, CurveSegmentTest, ::testing::ValuesIn(kSegmentCases),
                         [](const auto& case_info) { return case_info.param.name; });

// ---- curves spread over the stations ------------------------------------------------

// A curve whose segment at zero deflection has the load `load` and the stiffness
// load/10: points (-1, 1.1 load) and (1, 0.9 load).
PyCurve flat(int station, int contd, double load) {
  return make_curve(station, contd, {-1, 1}, {1.1 * load, 0.9 * load});
}

struct SpreadCase {
  std::string name;
  std::vector<PyCurve> curves;
  std::vector<std::pair<int, double>> loads;  // expected Qw; every other station 0
};

constexpr int kSpreadN = 10;
constexpr double kSpreadH = 2.0;

const SpreadCase kSpreadCases[] = {
    {"IsolatedCurveActsWithItsFullValue", {flat(5, 0, 10)}, {{5, 10}}},
    {"ChainHasHalfValuesAtItsEnds",
     {flat(4, 1, 10), flat(6, 1, 20), flat(8, 0, 40)},
     {{4, 5}, {5, 15}, {6, 20}, {7, 30}, {8, 20}}},
    {"ChainBelowTheBottomKeepsItsWeights",  // a = 8, b = 14: weights (i - 8)/6 up to N
     {flat(8, 1, 10), flat(14, 0, 40)},
     {{8, 5}, {9, 15}, {10, 10}}},
    {"ChainAboveTheTopKeepsItsWeights",  // a = -4, b = 2: weights (i + 4)/6 from station 0
     {flat(-4, 1, 10), flat(2, 0, 40)},
     {{0, 15}, {1, 35}, {2, 20}}},
    {"IsolatedCurveAtTheBottomActs", {flat(10, 0, 10)}, {{10, 10}}},
    {"IsolatedCurvesOffTheWallGiveNothing", {flat(-1, 0, 10), flat(11, 0, 10)}, {}},
    {"ChainStartingAtTheBottomGivesNothing", {flat(10, 1, 10), flat(12, 0, 10)}, {}},
    {"ChainOfTwoCurvesAtOneStationGivesNothing", {flat(5, 1, 10), flat(5, 0, 20)}, {}},
    {"ContinuedLastCurveHasNoPair", {flat(3, 0, 10), flat(5, 1, 20)}, {{3, 10}}},
    {"CurveAfterAChainStartsAfresh",
     {flat(2, 1, 10), flat(4, 0, 30), flat(7, 0, 50)},
     {{2, 5}, {3, 20}, {4, 15}, {7, 50}}},
};

class CurveSpreadTest : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(CurveSpreadTest, LoadsSpringsAndReactionsOnTheStations) {
  const SpreadCase& c = GetParam();
  common::StationArray w, Qw, Sw, pz;
  for (common::StationArray* a : {&w, &Qw, &Sw, &pz}) a->reset(kSpreadN);
  const std::vector<CurvePair> pairs = pair_curves(c.curves);
  add_soil_resistance(pairs, c.curves, w, kSpreadN, kSpreadH, Qw, Sw, pz);
  for (int s = -3; s <= kSpreadN + 3; ++s) {
    double expected = 0.0;
    for (const auto& [station, load] : c.loads) {
      if (station == s) expected = load;
    }
    SCOPED_TRACE("station " + std::to_string(s));
    EXPECT_NEAR(Qw[s], expected, 1e-12);
    EXPECT_NEAR(Sw[s], expected / 10.0, 1e-12);
    EXPECT_NEAR(pz[s], expected / kSpreadH, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Curves, CurveSpreadTest, ::testing::ValuesIn(kSpreadCases),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(CurveSpread, CurveIsReadAtTheDeflectionOfItsStation) {
  // p = -50 y per station: at w = 2 the segment is a spring of 50 and no load,
  // and the reaction is -100 per station, -50 per unit length with h = 2.
  const std::vector<PyCurve> curves{make_curve(5, 0, {0, 1}, {0, -50})};
  common::StationArray w, Qw, Sw, pz;
  for (common::StationArray* a : {&w, &Qw, &Sw, &pz}) a->reset(kSpreadN);
  w[5] = 2.0;
  add_soil_resistance(pair_curves(curves), curves, w, kSpreadN, 2.0, Qw, Sw, pz);
  EXPECT_DOUBLE_EQ(Sw[5], 50.0);
  EXPECT_DOUBLE_EQ(Qw[5], 0.0);
  EXPECT_DOUBLE_EQ(pz[5], -50.0);
}

// The segments of each pair's first station, kept from one solve for the
// next, are only tried first: the springs, loads and reactions are those
// found afresh, whether the deflections stay on the same segments, move to
// the next one or jump far along the curves.
TEST(CurveSpread, SegmentsKeptFromTheSolveBeforeChangeNothing) {
  // A chain over stations 2 .. 6 and 6 .. 9 and a curve standing alone at 1,
  // of five points each.
  const std::vector<PyCurve> curves{
      make_curve(1, 0, {-2, -1, 0, 1, 2}, {30, 12, 0, -12, -30}),
      make_curve(2, 1, {-2, -1, 0, 1, 2}, {40, 15, 0, -15, -40}),
      make_curve(6, 1, {-3, -1, 0, 1, 3}, {50, 20, 0, -20, -50}),
      make_curve(9, 0, {-2, -0.5, 0, 0.5, 2}, {60, 25, 0, -25, -60})};
  const std::vector<CurvePair> pairs = pair_curves(curves);
  auto deflections = [](double top, double step) {
    common::StationArray w;
    w.reset(kSpreadN);
    for (int s = 0; s <= kSpreadN; ++s) w[s] = top + step * s;
    return w;
  };
  const common::StationArray solves[] = {deflections(0.1, 0.05), deflections(-0.2, 0.3),
                                         deflections(-2.5, 0.5), deflections(1.9, -0.4),
                                         deflections(0.1, 0.05)};
  std::vector<int> kept(2 * pairs.size(), -1);
  for (const common::StationArray& w : solves) {
    common::StationArray Qw, Sw, pz, Qf, Sf, pf;
    for (common::StationArray* a : {&Qw, &Sw, &pz, &Qf, &Sf, &pf}) a->reset(kSpreadN);
    add_soil_resistance(pairs, curves, w, kSpreadN, kSpreadH, Qw, Sw, pz, kept);
    add_soil_resistance(pairs, curves, w, kSpreadN, kSpreadH, Qf, Sf, pf);
    for (int s = -1; s <= kSpreadN + 1; ++s) {
      SCOPED_TRACE("station " + std::to_string(s) + ", w at the top " + std::to_string(w[0]));
      EXPECT_EQ(Qw[s], Qf[s]);
      EXPECT_EQ(Sw[s], Sf[s]);
      EXPECT_EQ(pz[s], pf[s]);
    }
  }
}

TEST(CurveSpread, StationsOutOfOrderInAPairStopTheRun) {
  const std::vector<PyCurve> curves{flat(6, 1, 10), flat(4, 0, 10)};
  try {
    pair_curves(curves);
    FAIL() << "no error";
  } catch (const common::InputError& e) {
    EXPECT_STREQ(e.what(), "ERROR STOP -- STATIONS NOT IN ORDER");
  }
}

// ---- stopping rules ----------------------------------------------------------------------

TEST(Iteration, NoIterationSolvesOnceWithTheCurvesAtZeroDeflection) {
  TestWall wall(6, 1.0, 0.0);
  wall.data.control.MAXIT = 0;
  wall.data.stations.Q[3] = 15.0;
  wall.data.stations.S[3] = 1.0;
  // At zero deflection the curve is a spring of 100; past y = 0.1 it yields.
  wall.data.curves.table.push_back(make_curve(3, 0, {0, 0.1, 100}, {0, -10, -10}));
  const IterationOutcome out = wall.run();
  EXPECT_EQ(out.outcome, Outcome::NoIteration);
  EXPECT_EQ(out.count, 0);
  EXPECT_TRUE(out.records.empty());
  EXPECT_DOUBLE_EQ(wall.w[3], 15.0 / 101.0);  // 0.1485: a second solve would yield
  EXPECT_DOUBLE_EQ(out.pz[3], 0.0);           // resistance read at zero deflection
}

struct StopCase {
  std::string name;
  int maxit;
  Outcome outcome;
  int count;
  std::vector<int> exceeding;  // per monitoring line
};

// A linear wall: the first solve is the answer, the second confirms it.
const StopCase kStopCases[] = {
    {"ClosedInTheFirstStillRunsToTheThird", 100, Outcome::Closed, 3, {11, 0, 0}},
    {"LimitOfOneWithoutClosure", 1, Outcome::LimitNotClosed, 1, {11}},
    {"LimitOfTwoClosedInTheLastIteration", 2, Outcome::LimitClosed, 2, {11, 0}},
    {"LimitOfThreeCloses", 3, Outcome::Closed, 3, {11, 0, 0}},
};

class IterationStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(IterationStopTest, OutcomeCountAndMonitoring) {
  const StopCase& c = GetParam();
  TestWall wall(10, 12.0, 1e9);
  wall.data.control.MAXIT = c.maxit;
  for (int s = 0; s <= 10; ++s) wall.data.stations.S[s] = 500.0;
  wall.data.stations.Q[0] = 1000.0;
  const IterationOutcome out = wall.run();
  EXPECT_EQ(out.outcome, c.outcome);
  EXPECT_EQ(out.count, c.count);
  ASSERT_EQ(out.records.size(), c.exceeding.size());
  for (std::size_t k = 0; k < out.records.size(); ++k) {
    EXPECT_EQ(out.records[k].iteration, static_cast<int>(k) + 1);
    EXPECT_EQ(out.records[k].exceeding, c.exceeding[k]);
  }
  const IterationRecord& last = out.records.back();
  for (int s = 1; s <= 4; ++s)
    EXPECT_EQ(last.deflections[static_cast<std::size_t>(s) - 1], wall.w[s]);
  EXPECT_EQ(out.records.front().max_change, [&] {
    double m = 0.0;
    for (int s = 0; s <= 10; ++s) m = std::max(m, std::fabs(wall.w[s]));
    return m;
  }());
}

INSTANTIATE_TEST_SUITE_P(Iteration, IterationStopTest, ::testing::ValuesIn(kStopCases),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(Iteration, DeflectionsOfStationsBelowTheWallAreMonitoredAsZero) {
  TestWall wall(2, 12.0, 1e9);
  for (int s = 0; s <= 2; ++s) wall.data.stations.S[s] = 500.0;
  wall.data.stations.Q[0] = 1000.0;
  const IterationOutcome out = wall.run();
  ASSERT_FALSE(out.records.empty());
  ASSERT_NE(wall.w[3], 0.0);  // the fictitious station below the bottom moved
  for (const IterationRecord& r : out.records) {
    EXPECT_EQ(r.deflections[0], wall.w[1]);
    EXPECT_EQ(r.deflections[1], wall.w[2]);
    EXPECT_EQ(r.deflections[2], 0.0);
    EXPECT_EQ(r.deflections[3], 0.0);
  }
}

TEST(Iteration, DeflectionLimitEndsTheLoopAfterItsMonitoringLine) {
  // Station 3 has a spring of 1 and a load of 15 and a curve that yields at
  // y = 0.1 with 10: the first solve gives 15/101, the second, on the yielded
  // branch, (15 - 10)/1 = 5, beyond the limit of 1.
  TestWall wall(6, 1.0, 0.0);
  wall.data.control.DEFMAX = 1.0;
  wall.data.stations.Q[3] = 15.0;
  wall.data.stations.S[3] = 1.0;
  wall.data.curves.table.push_back(make_curve(3, 0, {0, 0.1, 100}, {0, -10, -10}));
  const IterationOutcome out = wall.run();
  EXPECT_EQ(out.outcome, Outcome::DeflectionLimit);
  EXPECT_EQ(out.count, 2);
  EXPECT_EQ(out.beyond_limit, 1);
  ASSERT_EQ(out.records.size(), 2u);
  EXPECT_DOUBLE_EQ(out.records[0].deflections[2], 15.0 / 101.0);
  EXPECT_DOUBLE_EQ(out.records[1].deflections[2], 5.0);
}

TEST(Iteration, WallWithoutStiffnessOrSpringsStaysStill) {
  // No wall sections: no stiffness anywhere; the zero pivots give no deflection.
  TestWall wall(8, 1.0, 0.0);
  wall.data.stations.Q[4] = 100.0;
  const IterationOutcome out = wall.run();
  EXPECT_EQ(out.outcome, Outcome::Closed);
  EXPECT_EQ(out.count, 3);
  for (int s = -1; s <= 9; ++s) EXPECT_EQ(wall.w[s], 0.0);
}

TEST(Iteration, CurvesOutOfOrderStopTheRun) {
  TestWall wall(10, 1.0, 1.0);
  wall.data.curves.table = {flat(6, 1, 10), flat(4, 0, 10)};
  EXPECT_THROW(wall.run(), common::InputError);
}

// ---- relaxation of an alternating solution ----------------------------------------------

TEST(Iteration, AlternatingSolutionIsRelaxedAfterFortyIterations) {
  // Station 2 stands alone (no bending stiffness) with a spring of 1, a load of
  // 15 and a curve through (0, 0), (1, -10), (2, 0). On the first segment the
  // station deflects 15/11 and so lands on the second; there (spring -9, load
  // -20 + 15) it deflects 5/9 and lands on the first again: there is no
  // equilibrium and the solution alternates. The scalar model below follows
  // the loop for this one station; relaxation steps take their factors from
  // the sequence 0.5, 0.25, 0.75, 0.125, ...
  TestWall wall(4, 1.0, 0.0);
  wall.data.control.MAXIT = 80;
  wall.data.control.DEFTOL = 1e-6;
  wall.data.stations.Q[2] = 15.0;
  wall.data.stations.S[2] = 1.0;
  wall.data.curves.table.push_back(make_curve(2, 0, {0, 1, 2}, {0, -10, 0}));
  const IterationOutcome out = wall.run();

  std::vector<double> factors{0.5};
  for (int d = 2; d <= 64; d *= 2) {
    for (int j = 0; j < d; ++j) factors.push_back((2.0 * j + 1.0) / (2.0 * d));
  }
  double w = 0.0, w1 = 0.0, w2 = 0.0, w3 = 0.0;
  std::size_t relaxed = 0;
  std::vector<std::pair<double, double>> expected;  // deflection and change per iteration
  for (int it = 1; it <= 80; ++it) {
    const bool first_segment = w <= 1.0;
    const double updated = first_segment ? 15.0 / 11.0 : (15.0 - 20.0) / (1.0 - 10.0);
    expected.emplace_back(updated, std::fabs(updated - w));
    w = updated;
    if (it > 40 && std::fabs(w - w2) <= 1e-6 && std::fabs(w1 - w3) <= 1e-6) {
      w = factors[relaxed] * w + (1.0 - factors[relaxed]) * w1;
      ++relaxed;
    }
    if (it >= 4) w3 = w2;
    if (it >= 3) w2 = w1;
    w1 = w;
  }
  ASSERT_GE(relaxed, 4u);  // 0.5, 0.25, 0.75 and 0.125 were all used

  EXPECT_EQ(out.outcome, Outcome::LimitNotClosed);
  EXPECT_EQ(out.count, 80);
  EXPECT_EQ(out.relaxations, static_cast<int>(relaxed));
  ASSERT_EQ(out.records.size(), 80u);
  for (std::size_t k = 0; k < 80; ++k) {
    SCOPED_TRACE("iteration " + std::to_string(k + 1));
    EXPECT_NEAR(out.records[k].deflections[1], expected[k].first, 1e-12);
    EXPECT_NEAR(out.records[k].max_change, expected[k].second, 1e-12);
    EXPECT_EQ(out.records[k].exceeding, 1);
  }
}

// ---- stiffness update and hinges ----------------------------------------------------------

TEST(Stiffness, FirstUpdateReadsTheDeflectionsOfTheProblemBefore) {
  // The problem before had 4 increments and left w = s^2 at stations -3 .. 7;
  // this one has 10. Where all three neighbours are held the curvature is
  // 2/h^2; stations 8 .. 11 count as zero deflection.
  common::StationArray before;
  before.reset(4);
  for (int s = -3; s <= 7; ++s) before[s] = s * s;
  TestWall wall(10, 2.0, 0.0);
  wall.w = before;
  wall.data.control.MAXIT = 0;
  std::vector<std::pair<int, double>> calls;
  wall.stiffness = [&calls](int s, double phi) {
    calls.emplace_back(s, phi);
    return 1000.0 + phi;
  };
  wall.run();

  const double h2 = 4.0;
  const std::vector<double> expected_phi{2 / h2, 2 / h2,  2 / h2,  2 / h2, 2 / h2, 2 / h2,
                                         2 / h2, 62 / h2, 49 / h2, 0,      0};
  ASSERT_EQ(calls.size(), expected_phi.size());  // one update only: no iteration
  for (int s = 0; s <= 10; ++s) {
    const auto k = static_cast<std::size_t>(s);
    EXPECT_EQ(calls[k].first, s);
    EXPECT_DOUBLE_EQ(calls[k].second, expected_phi[k]);
    EXPECT_DOUBLE_EQ(wall.data.stations.EI[s], 1000.0 + expected_phi[k]);
  }
  EXPECT_EQ(wall.w.last_station(), 13);  // deflections now sized for this grid
}

TEST(Stiffness, HingesZeroTheStiffnessAfterEveryUpdateButNotBeforeTheFirstSolve) {
  for (const int maxit : {0, 5})
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE("MAXIT " + std::to_string(maxit) + (fixed ? ", stiffness fixed" : ""));
    TestWall wall(20, 6.0, 1e8);
    wall.stiffness_fixed = fixed;
    wall.data.control.MAXIT = maxit;
    for (int s = 0; s <= 20; ++s) wall.data.stations.S[s] = 100.0;
    wall.data.stations.Q[0] = 1000.0;
    wall.hinges = {10, 16};  // tie backs 2 and 3; tie back 1 at station 4 keeps its EI
    wall.run();
    const double hinged = maxit == 0 ? 1e8 : 0.0;
    EXPECT_EQ(wall.data.stations.EI[10], hinged);
    EXPECT_EQ(wall.data.stations.EI[16], hinged);
    EXPECT_EQ(wall.data.stations.EI[4], 1e8);
  }
}

// A stiffness the same at any curvature is asked for once per station, before
// the first solve; one that follows the curvature after the solves as well.
TEST(Stiffness, FixedStiffnessIsComputedOnceBeforeTheFirstSolve) {
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed" : "following the curvature");
    TestWall wall(20, 6.0, 1e8);
    wall.stiffness_fixed = fixed;
    wall.data.control.MAXIT = 5;
    for (int s = 0; s <= 20; ++s) wall.data.stations.S[s] = 100.0;
    wall.data.stations.Q[0] = 1000.0;
    int calls = 0;
    wall.stiffness = [&calls](int, double) {
      ++calls;
      return 1e8;
    };
    const solver::IterationOutcome outcome = wall.run();
    ASSERT_GT(outcome.count, 1);
    // Without the fixed stiffness: before the first solve and after every solve
    // but the last.
    EXPECT_EQ(calls, fixed ? 21 : 21 * outcome.count);
  }
}

TEST(Stiffness, HingesAtEveryTieBackButTheFirstWhenAsked) {
  common::Supports supports;
  for (const int t : {4, 10, 16}) {
    common::TieBack tb;
    tb.station = t;
    supports.tie_backs.push_back(tb);
  }
  common::Control control;
  control.KHINGE = 1;
  EXPECT_EQ(hinge_stations(control, supports), (std::vector<int>{10, 16}));
  control.KHINGE = 0;
  EXPECT_TRUE(hinge_stations(control, supports).empty());
  control.KHINGE = 1;
  supports.tie_backs.resize(1);
  EXPECT_TRUE(hinge_stations(control, supports).empty());
}

TEST(Stiffness, StationDepthInTheUnitOfTheWallSections) {
  EXPECT_DOUBLE_EQ(station_depth(10, 6.0, common::UnitSystem::of(1)), 5.0);   // 60 in = 5 ft
  EXPECT_DOUBLE_EQ(station_depth(10, 0.25, common::UnitSystem::of(2)), 2.5);  // metres as they are
}

// ---- solutions against closed forms ----------------------------------------------------

TEST(Iteration, LinearCurvesReproduceTheBeamOnAWinklerFoundation) {
  // A long free-head beam on a foundation of modulus k with a head load P:
  // y(x) = (2 P beta / k) exp(-beta x) cos(beta x), beta = (k / 4EI)^(1/4)
  // (Hetenyi). EI = 1e6, k = 100, h = 0.7, N = 200: beta = 0.0707, beta L = 9.9,
  // beta h = 0.05. The curves p = -k h y per station form one chain, every fifth
  // station, so the end stations carry half a station's soil.
  const double EI = 1e6, k = 100.0, h = 0.7, P = 10.0;
  const int n = 200;
  TestWall wall(n, h, EI);
  wall.data.control.IUNIT = 2;
  wall.data.stations.Q[0] = P;
  for (int s = 0; s <= n; s += 5) {
    wall.data.curves.table.push_back(make_curve(s, s < n ? 1 : 0, {-1, 1}, {k * h, -k * h}));
  }
  const IterationOutcome out = wall.run();
  EXPECT_EQ(out.outcome, Outcome::Closed);
  EXPECT_EQ(out.count, 3);

  const double beta = std::pow(k / (4.0 * EI), 0.25);
  const double y0 = 2.0 * P * beta / k;
  // Finite differences at beta h = 0.05 stay within 0.5% of the head deflection.
  for (const int s : {0, 5, 10, 20, 40, 80}) {
    const double x = s * h;
    SCOPED_TRACE("station " + std::to_string(s));
    EXPECT_NEAR(wall.w[s], y0 * std::exp(-beta * x) * std::cos(beta * x), 0.005 * y0);
  }
  // The soil reaction per unit length is -k y.
  EXPECT_NEAR(out.pz[10], -k * wall.w[10], 1e-9 * k * y0);
}

TEST(Iteration, OverhangHeldByAYieldedSoilSpring) {
  // A wall on two supports (deflection held at stations 10 and 20) whose top
  // overhangs by a = 5 with a load P = 100 at the top, where an
  // elastic-perfectly-plastic curve yields at y = 0.001 with 40 per station.
  // The top moves far past yield, so the soil holds back exactly 40 and the
  // wall carries F = P - 40 = 60: statically determinate, with the moment F x
  // over the overhang falling linearly to zero at the bottom support. Tip
  // deflection of an overhang: F a^2 (a + b) / 3EI = 0.05 with b = 5.
  const double EI = 1e5, h = 0.5, P = 100.0, pu = 40.0, F = P - pu;
  const int n = 20, k = 10;
  TestWall wall(n, h, EI);
  wall.data.control.IUNIT = 2;
  wall.hold(k);
  wall.hold(n);
  wall.data.stations.Q[0] = P;
  wall.data.curves.table.push_back(make_curve(0, 0, {0, 0.001, 10}, {0, -pu, -pu}));
  const IterationOutcome out = wall.run();
  EXPECT_EQ(out.outcome, Outcome::Closed);
  EXPECT_DOUBLE_EQ(out.pz[0], -pu / h);  // the plastic resistance per unit length

  // Second method: the stations' curvatures follow from the statical moments,
  // M_s / EI = (w_{s-1} - 2 w_s + w_{s+1}) / h^2; march them from the supports.
  const double a = k * h, b = (n - k) * h;
  const auto moment = [&](int s) { return s <= k ? F * s * h : F * a * (n - s) / (n - k); };
  // w_10 = 0 and w_11 = t: w_20 is linear in t; choose t so that w_20 = 0.
  const auto march_down = [&](double t) {
    double before = 0.0, here = t;
    for (int s = k + 1; s < n; ++s) {
      const double next = 2 * here - before + h * h * moment(s) / EI;
      before = here;
      here = next;
    }
    return here;  // w_20
  };
  const double t = -march_down(0.0) / (march_down(1.0) - march_down(0.0));
  double above = 0.0, here = 0.0, below = t;  // w_{s-1}, w_s, w_{s+1} from s = 10 up
  for (int s = k; s >= 1; --s) {
    above = 2 * here - below + h * h * moment(s) / EI;
    below = here;
    here = above;
  }
  const double tip_discrete = here;
  EXPECT_NEAR(wall.w[0], tip_discrete, 1e-9 * tip_discrete);
  const double tip = F * a * a * (a + b) / (3.0 * EI);
  EXPECT_NEAR(wall.w[0], tip, 0.01 * tip);  // discretisation error below 1%
}

// ---- iteration monitoring -----------------------------------------------------------------

const std::string kMonitoringHeading =
    "\n\n"
    "     ITERATION MONITORING\n"
    "     --------------------\n"
    "\n"
    "    ITER     NODES      MAX. CHANGE     DEF.        DEF.        DEF.        DEF. \n"
    "            EXC. TOL.    DEFLECTION    NODE 0      NODE 1      NODE 2      NODE 3\n"
    "    ----    ---------   -----------    ------      ------      ------      ------\n";

TEST(Monitoring, HeadingLinesAndWarnings) {
  struct Case {
    std::string name;
    int maxit;
    std::vector<IterationRecord> records;
    Outcome outcome;
    int beyond;
    std::string expected;  // after the heading
  };
  const Case cases[] = {
      {"NoIterationLeavesOneEmptyLine", 0, {}, Outcome::NoIteration, 0, "\n"},
      {"OneLinePerIteration",
       10,
       {{1, 41, 1.5e-2, {1.0e-2, -2.5e-3, 0.0, 123456.0}}, {2, 0, 0.0, {1, 2, 3, 4}}},
       Outcome::Closed,
       0,
       "      1        41         1.500E-02   1.000E-02  -2.500E-03   0.000E+00   1.235E+05\n"
       "      2         0         0.000E+00   1.000E+00   2.000E+00   3.000E+00   4.000E+00\n"},
      {"NotClosedWithinTheLimit",
       1,
       {{1, 7, 0.25, {0, 0, 0, 0}}},
       Outcome::LimitNotClosed,
       0,
       "      1         7         2.500E-01   0.000E+00   0.000E+00   0.000E+00   0.000E+00\n"
       "     ***** MAXIMUM NUMBER OF ITERATIONS  REACHED *****\n"
       "     ***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****\n"},
      {"DeflectionLimit",
       9,
       {{1, 3, 12.0, {0, 0, 0, 0}}},
       Outcome::DeflectionLimit,
       12,
       "      1         3         1.200E+01   0.000E+00   0.000E+00   0.000E+00   0.000E+00\n"
       "     ***** MAX ALLOWABLE DEFLECTION EXCEEDED AT ***  12  *** STATIONS *****\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream os;
    common::ReportWriter log(os);
    write_monitoring_heading(log, c.maxit);
    // The heading stands complete before the loop runs (an error in the first
    // iteration ends the run with it in the log): with MAXIT = 0 it carries
    // its empty line itself.
    EXPECT_EQ(os.str(), kMonitoringHeading + (c.maxit == 0 ? "\n" : ""));
    write_monitoring_lines(log, c.records);
    write_outcome_warning(log, c.outcome, c.beyond);
    EXPECT_EQ(os.str(), kMonitoringHeading + c.expected);
  }
}

}  // namespace
}  // namespace lumbor::solver
