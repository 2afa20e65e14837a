// The results of a problem: station values checked against the statics of
// determinate walls (an overhang with a load at its top, a simply supported
// wall with a couple), restraint and tie-back forces and hinges.
#include "solver/results.h"

#include <gtest/gtest.h>

#include <cmath>

#include "solver/iteration_fixture.h"

namespace lumbor::solver {
namespace {

using common::Outcome;
using testing_support::TestWall;

// ---- statics of determinate walls -------------------------------------------------------

TEST(StationResults, OverhangWithALoadAtItsTop) {
  // Supports (deflection held) at stations 10 and 20, N = 20, h = 6 in; a load
  // P = 1000 at the free top. Statics: moment P x down to the upper support,
  // shear P between the load and that support, no net force at unloaded
  // stations, and the reactions -P L/(L - a) = -2000 and P a/(L - a) = 1000
  // with a = 60 in, L = 120 in.
  const double P = 1000.0, h = 6.0;
  TestWall wall(20, h, 1e8);
  wall.hold(10);
  wall.hold(20);
  wall.data.stations.Q[0] = P;
  const IterationOutcome out = wall.run();
  const ResultTables tables = compute_results(wall.data, out, wall.w);
  const auto& r = wall.data.solution.stations;
  ASSERT_EQ(r.size(), 21u);
  const double tol = 1e-9 * P;

  EXPECT_NEAR(r[0].M, 0.0, tol * h);
  for (int s = 0; s <= 10; ++s)
    EXPECT_NEAR(r[static_cast<std::size_t>(s)].M, P * s * h, tol * h) << "station " << s;
  for (int s = 1; s <= 9; ++s)
    EXPECT_NEAR(r[static_cast<std::size_t>(s)].V, P, tol) << "station " << s;
  EXPECT_NEAR(r[0].F, P, tol);
  for (int s = 1; s <= 19; ++s) {
    if (s != 10) {
      EXPECT_NEAR(r[static_cast<std::size_t>(s)].F, 0.0, tol) << "station " << s;
    }
  }
  EXPECT_NEAR(r[10].F, -2000.0, tol);
  EXPECT_NEAR(r[20].F, 1000.0, tol);
  EXPECT_NEAR(r[20].M, 0.0, tol * h);
  for (int s = 0; s <= 20; ++s) {
    EXPECT_DOUBLE_EQ(r[static_cast<std::size_t>(s)].X, s * h);
    EXPECT_EQ(r[static_cast<std::size_t>(s)].w, wall.w[s]);
    EXPECT_EQ(r[static_cast<std::size_t>(s)].EI, 1e8);
  }
  // Slope as the central difference of the deflections.
  EXPECT_DOUBLE_EQ(r[5].slope, (wall.w[6] - wall.w[4]) / (2 * h));

  ASSERT_EQ(tables.reactions.size(), 2u);
  EXPECT_EQ(tables.reactions[0].point, 1);
  EXPECT_EQ(tables.reactions[0].station, 10);
  EXPECT_DOUBLE_EQ(tables.reactions[0].X, 60.0);
  EXPECT_NEAR(tables.reactions[0].force, -2000.0, tol);
  EXPECT_EQ(tables.reactions[1].station, 20);
  EXPECT_NEAR(tables.reactions[1].force, 1000.0, tol);
}

TEST(StationResults, CoupleIsTakenOutOfShearAndNetForce) {
  // A wall simply supported at stations 0 and 20 (h = 1, L = 20) with a couple
  // T = 100 at station 10 alone. Statics: reactions -T/L at the top and +T/L at
  // the bottom, shear -T/L everywhere between, no net force at free stations.
  // The equations carry the couple as forces +-T/2h at stations 9 and 11.
  const double T = 100.0, h = 1.0, L = 20.0;
  TestWall wall(20, h, 1000.0);
  wall.data.control.IUNIT = 2;
  wall.hold(0);
  wall.hold(20);
  wall.data.stations.T[10] = T;
  wall.data.supports.couples.push_back({10, T / (2 * h)});
  const IterationOutcome out = wall.run();
  compute_results(wall.data, out, wall.w);
  const auto& r = wall.data.solution.stations;
  const double tol = 1e-9 * T;
  for (int s = 1; s <= 19; ++s) {
    EXPECT_NEAR(r[static_cast<std::size_t>(s)].V, -T / L, tol) << "station " << s;
    EXPECT_NEAR(r[static_cast<std::size_t>(s)].F, 0.0, tol) << "station " << s;
  }
  EXPECT_NEAR(r[0].F, -T / L, tol);
  EXPECT_NEAR(r[20].F, T / L, tol);
  // Across the couple the moment jumps by T, less the two steps of the slope
  // -T/L that stations 9 .. 11 span.
  EXPECT_NEAR(r[11].M - r[9].M, T - 2 * T / L * h, tol);
}

TEST(StationResults, HingesLeaveNoMomentAtTheLowerTieBacks) {
  TestWall wall(20, 6.0, 1e8);
  for (int s = 0; s <= 20; ++s) wall.data.stations.S[s] = 100.0;
  wall.data.stations.Q[0] = 1000.0;
  wall.hinges = {10, 16};
  const IterationOutcome out = wall.run();
  ASSERT_EQ(out.outcome, Outcome::Closed);
  compute_results(wall.data, out, wall.w);
  const auto& r = wall.data.solution.stations;
  for (const int t : {10, 16}) {
    EXPECT_EQ(r[static_cast<std::size_t>(t)].EI, 0.0);
    EXPECT_EQ(r[static_cast<std::size_t>(t)].M, 0.0);
  }
  EXPECT_NE(r[4].M, 0.0);
  EXPECT_EQ(r[4].EI, 1e8);
}

TEST(StationResults, ValidUnlessUnclosedOrBeyondTheDeflectionLimit) {
  const std::pair<Outcome, bool> cases[] = {
      {Outcome::NoIteration, true},      {Outcome::Closed, true},
      {Outcome::LimitClosed, true},      {Outcome::LimitNotClosed, false},
      {Outcome::DeflectionLimit, false},
  };
  for (const auto& [outcome, valid] : cases) {
    TestWall wall(4, 1.0, 1.0);
    IterationOutcome out;
    out.outcome = outcome;
    out.count = 7;
    out.beyond_limit = 2;
    out.pz.reset(4);
    wall.w.reset(4);
    compute_results(wall.data, out, wall.w);
    EXPECT_EQ(wall.data.solution.valid, valid) << static_cast<int>(outcome);
    EXPECT_EQ(wall.data.solution.outcome, outcome);
    EXPECT_EQ(wall.data.solution.iterations, 7);
    EXPECT_EQ(wall.data.solution.beyond_limit, 2);
  }
}

// ---- tie backs ----------------------------------------------------------------------------

TEST(TieBackResults, ForcesFromPrestressSpringAndDeflection) {
  struct Case {
    std::string name;
    int iunit;
    double wstrip, deflection;
    common::TieBack tb;
    double H, Ft, Fa;
  };
  const double theta = 30.0 * static_cast<double>(3.1416f) / 180.0;
  auto english = common::TieBack{};
  english.STB = 8.0;
  english.PTB = 1000.0;
  english.station = 3;
  english.load = -(12.0 / (12.0 * 8.0)) * 1000.0;  // one eighth of the prestress
  english.spring = 2500.0;
  auto si = common::TieBack{};
  si.STB = 2.0;
  si.station = 3;
  si.theta = theta;
  si.load = -80.0;
  si.spring = 5000.0;
  const Case cases[] = {
      // No deflection: the horizontal force is the prestress load, and a tie
      // back carries its prestress PTB.
      {"EnglishWithoutDeflection", 1, 12.0, 0.0, english, -125.0, -125.0, -1000.0},
      {"SiInclinedAndDeflected", 2, 1.0, 0.02, si, -180.0, -180.0 / std::cos(theta),
       -180.0 / std::cos(theta) * 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWall wall(6, 1.0, 1.0);
    wall.data.control.IUNIT = c.iunit;
    wall.data.control.WSTRIP = c.wstrip;
    wall.data.supports.tie_backs.push_back(c.tb);
    wall.w.reset(6);
    wall.w[3] = c.deflection;
    IterationOutcome out;
    out.outcome = Outcome::Closed;
    out.pz.reset(6);
    compute_results(wall.data, out, wall.w);
    ASSERT_EQ(wall.data.solution.tie_backs.size(), 1u);
    const common::TieBackResult& tb = wall.data.solution.tie_backs[0];
    EXPECT_EQ(tb.station, c.tb.station);
    EXPECT_EQ(tb.depth, c.tb.XTB);
    EXPECT_NEAR(tb.H, c.H, 1e-12 * std::fabs(c.H));
    EXPECT_NEAR(tb.Ft, c.Ft, 1e-12 * std::fabs(c.Ft));
    EXPECT_NEAR(tb.Fa, c.Fa, 1e-12 * std::fabs(c.Fa));
  }
}

}  // namespace
}  // namespace lumbor::solver
