// The results of a problem: station values checked against the statics of
// determinate walls (an overhang with a load at its top, a simply supported
// wall with a couple), restraint and tie-back forces, hinges, and the text of
// the results section in English and SI units.
#include "solver/results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "common/units.h"
#include "solver/iteration_fixture.h"

namespace lumbor::solver {
namespace {

using common::Outcome;
using testing_support::TestWall;

std::string report_of(const common::Data& data, const ResultTables& tables) {
  std::ostringstream os;
  common::ReportWriter report(os);
  write_results(report, data, common::UnitSystem::of(data.control.IUNIT), tables);
  return os.str();
}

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
    const common::TieBack& tb = wall.data.supports.tie_backs[0];
    EXPECT_NEAR(tb.H, c.H, 1e-12 * std::fabs(c.H));
    EXPECT_NEAR(tb.Ft, c.Ft, 1e-12 * std::fabs(c.Ft));
    EXPECT_NEAR(tb.Fa, c.Fa, 1e-12 * std::fabs(c.Fa));
  }
}

// ---- report text ---------------------------------------------------------------------------

const char kResultsHeading[] =
    "\n\n"
    "     RESULTS\n"
    "     -------\n";

const char kStationColumns[] =
    "\n"
    "   STA I      X         DEFL.       SLOPE      MOMENT      SHEAR    SOIL_REACT "
    "NET_FORCE/STA    EI\n";
const char kStationDashes[] =
    "   ------    ----        ----       -----      ------      ------    ---------   "
    "---------   ---------\n";

// N = 2 in English units with every table: station values set by hand.
common::Data english_results() {
  common::Data data;
  data.control.IUNIT = 1;
  data.stations.N = 2;
  data.stations.h = 12.0;
  common::Solution& sol = data.solution;
  sol.outcome = Outcome::Closed;
  sol.iterations = 3;
  sol.valid = true;
  sol.stations = {
      {0.0, 0.5, -0.25, 0.0, 100.0, 100.0, 3e9, -2.0},
      {12.0, 0.25, -0.125, 1200.0, 100.0, 0.0, 3e9, -1.0},
      {24.0, 0.0, -0.03, 0.0, -50.0, -150.0, 0.0, 0.0},
  };
  data.supports.restraints.push_back({1, 1, 1, 0.0, 0.0});
  common::TieBack tb;
  tb.station = 1;
  tb.XTB = 1.0;
  tb.H = -125.0;
  tb.Ft = -125.0;
  tb.Fa = -1000.0;
  data.supports.tie_backs.push_back(tb);
  data.control.points.push_back({1, 2, 0.0, 0.0});
  return data;
}

TEST(ResultsReport, EnglishWithEveryTable) {
  const common::Data data = english_results();
  ResultTables tables;
  tables.restraints.push_back({1, 12.0, -500.0, 25.0});
  tables.reactions.push_back({1, 2, 24.0, 250.0});
  const std::string expected =
      std::string(kResultsHeading) + "     NUMBER OF ITERATIONS :   3\n" + kStationColumns +
      "             FT          IN          RAD      LBS-IN        LBS       LBS/IN        LBS"
      "      LBS-IN**2\n" +
      kStationDashes +
      "     0   0.000E+00   5.000E-01  -2.500E-01   0.000E+00   1.000E+02  -2.000E+00"
      "   1.000E+02   3.000E+09\n"
      "     1   1.000E+00   2.500E-01  -1.250E-01   1.200E+03   1.000E+02  -1.000E+00"
      "   0.000E+00   3.000E+09\n"
      "     2   2.000E+00   0.000E+00  -3.000E-02   0.000E+00  -5.000E+01   0.000E+00"
      "  -1.500E+02   0.000E+00\n"
      "\n\n"
      "     LATERAL AND ROTATIONAL RESTRAINT RESULTS\n"
      "     ----------------------------------------\n"
      "\n"
      "     STA         X             FORCE           MOMENT\n"
      "                FT              LBS           LBS- IN\n"
      "    -----    ---------       ---------       ---------\n"
      "       1     1.000E+00      -5.0000E+02       2.5000E+01\n"
      "\n\n"
      "     TIE BACK RESULTS\n"
      "     ----------------\n"
      "\n"
      "     N     STA         X        HOR.FORCE/STA.     FORCE/STA.     FORCE/TIE BACK\n"
      "                      FT            LBS               LBS               LBS\n"
      "   -----  -----    --------     --------------   --------------   --------------\n"
      "     1      1     1.000E+00      -1.2500E+02      -1.2500E+02      -1.0000E+03\n"
      "\n\n"
      "     NODE REACTIONS\n"
      "     --------------\n"
      "\n"
      "     N     STA         X            FORCE    \n"
      "                      FT            LBS\n"
      "   -----  -----    --------    --------------\n"
      "     1      2     2.000E+00       2.5000E+02\n";
  EXPECT_EQ(report_of(data, tables), expected);
}

TEST(ResultsReport, SiWithOnlyTheStationTable) {
  common::Data data;
  data.control.IUNIT = 2;
  data.solution.outcome = Outcome::NoIteration;
  data.solution.iterations = 0;
  data.solution.stations = {
      {0.0, 1.5e-3, 2e-4, 0.0, 12.5, 12.5, 5e4, -3.25},
      {0.5, 1.25e-3, 1e-4, -6.0, 0.0, 0.0, 5e4, 0.0},
  };
  const std::string expected =
      std::string(kResultsHeading) + "     NUMBER OF ITERATIONS :   0\n" + kStationColumns +
      "              M           M          RAD       KN- M         KN        KN/ M         KN"
      "       KN- M**2\n" +
      kStationDashes +
      "     0   0.000E+00   1.500E-03   2.000E-04   0.000E+00   1.250E+01  -3.250E+00"
      "   1.250E+01   5.000E+04\n"
      "     1   5.000E-01   1.250E-03   1.000E-04  -6.000E+00   0.000E+00   0.000E+00"
      "   0.000E+00   5.000E+04\n";
  EXPECT_EQ(report_of(data, {}), expected);
}

TEST(ResultsReport, FailedIterationPrintsOnlyTheCountAndTheWarning) {
  struct Case {
    Outcome outcome;
    int count, beyond;
    std::string tail;
  };
  const Case cases[] = {
      {Outcome::LimitNotClosed, 25, 0,
       "     NUMBER OF ITERATIONS :  25\n"
       "     ***** MAXIMUM NUMBER OF ITERATIONS  REACHED *****\n"
       "     ***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****\n"},
      {Outcome::DeflectionLimit, 4, 17,
       "     NUMBER OF ITERATIONS :   4\n"
       "     ***** MAX ALLOWABLE DEFLECTION EXCEEDED AT ***  17  *** STATIONS *****\n"},
  };
  for (const Case& c : cases) {
    common::Data data = english_results();  // tables present but not printed
    data.solution.outcome = c.outcome;
    data.solution.iterations = c.count;
    data.solution.beyond_limit = c.beyond;
    data.solution.valid = false;
    ResultTables tables;
    tables.restraints.push_back({1, 12.0, -500.0, 25.0});
    EXPECT_EQ(report_of(data, tables), kResultsHeading + c.tail);
  }
}

TEST(ResultsReport, RestraintRowsListEachStationWithItsOwnDepth) {
  // SI, h = 0.5, deflections 0.01 s: slope 0.02 everywhere. Row 1 over
  // stations 5 .. 7 with S = 100 and R = 50: forces s, moments 1. A row whose
  // TO lies above its FROM lists nothing; one reaching past the wall lists the
  // stations that have a deflection, down to N + 1.
  TestWall wall(10, 0.5, 0.0);
  wall.data.control.IUNIT = 2;
  wall.data.supports.restraints = {
      {5, 7, 1, 100.0, 50.0}, {9, 8, 1, 100.0, 50.0}, {10, 1000, 1, 100.0, 50.0}};
  wall.w.reset(10);
  for (int s = -1; s <= 11; ++s) wall.w[s] = 0.01 * s;
  IterationOutcome out;
  out.outcome = Outcome::Closed;
  out.pz.reset(10);
  const ResultTables tables = compute_results(wall.data, out, wall.w);
  const std::string expected =
      "\n\n"
      "     LATERAL AND ROTATIONAL RESTRAINT RESULTS\n"
      "     ----------------------------------------\n"
      "\n"
      "     STA         X             FORCE           MOMENT\n"
      "                 M               KN            KN-  M\n"
      "    -----    ---------       ---------       ---------\n"
      "       5     2.500E+00       5.0000E+00       1.0000E+00\n"
      "       6     3.000E+00       6.0000E+00       1.0000E+00\n"
      "       7     3.500E+00       7.0000E+00       1.0000E+00\n"
      "      10     5.000E+00       1.0000E+01       1.0000E+00\n"
      "      11     5.500E+00       1.1000E+01       1.0000E+00\n";
  const std::string report = report_of(wall.data, tables);
  ASSERT_GE(report.size(), expected.size());
  EXPECT_EQ(report.substr(report.size() - expected.size()), expected);
}

}  // namespace
}  // namespace lumbor::solver
