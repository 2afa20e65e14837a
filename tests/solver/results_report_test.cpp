// The text of the results section in English and SI units.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "common/units.h"
#include "solver/iteration_fixture.h"
#include "solver/results.h"

namespace lumbor::solver {
namespace {

using common::Outcome;
using testing_support::TestWall;

// Renders the results section into a string, taking the unit system from data.control.IUNIT, so
// each test can compare the whole printed text at once.
std::string report_of(const common::Data& data, const ResultTables& tables) {
  std::ostringstream os;
  common::ReportWriter report(os);
  write_results(report, data, common::UnitSystem::of(data.control.IUNIT), tables);
  return os.str();
}

// Every results section opens with this heading after two blank lines; each expected text below
// starts with it.
const char kResultsHeading[] =
    "\n\n"
    "     RESULTS\n"
    "     -------\n";

// The unit row under these titles differs between English and SI units, so each test spells it out
// between this and the dash row.
const char kStationColumns[] =
    "\n"
    "   STA I      X         DEFL.       SLOPE      MOMENT      SHEAR    SOIL_REACT "
    "NET_FORCE/STA    EI\n";
const char kStationDashes[] =
    "   ------    ----        ----       -----      ------      ------    ---------   "
    "---------   ---------\n";

// ---- solutions that are no numbers -------------------------------------------------------

// Finite deflections can still give a moment beyond double precision: the
// problem then ends as not closed, naming the first station without a finite
// result, and prints no station table.
TEST(StationResults, MomentBeyondDoublePrecisionEndsAsNotClosed) {
  const double h = 6.0;
  // EI of 1e300 keeps the deflections finite while any moment derived from them can overflow.
  TestWall wall(20, h, 1e300);
  wall.hold(10);
  wall.hold(20);
  IterationOutcome out = wall.run();
  // The run itself closes; the non-finite value comes only from editing w afterwards.
  ASSERT_EQ(out.outcome, Outcome::Closed);
  // A kink of 1e10 at station 7: M6 = 1e300 x 1e10 / 36 lies beyond 1.8e308,
  // and the shear and net force of station 5 take M6 first.
  wall.w[7] = 1e10;
  // compute_results overwrites the Closed outcome in wall.data.solution with NotFinite.
  const ResultTables tables = compute_results(wall.data, out, wall.w);
  EXPECT_EQ(wall.data.solution.outcome, Outcome::NotFinite);
  EXPECT_EQ(wall.data.solution.not_finite_station, 5);
  EXPECT_FALSE(wall.data.solution.valid);
  const std::string text = report_of(wall.data, tables);
  // The not-closed line comes first, then the station line with the station number right-aligned
  // in six columns.
  EXPECT_NE(text.find("\n     ***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****\n"
                      "     ***** DEFLECTION, MOMENT OR SHEAR IS NOT A FINITE NUMBER AT STATION"
                      "     5 *****\n"),
            std::string::npos)
      << text;
  // "STA I" appears only in the station column titles, so its absence shows the station table was
  // left out.
  EXPECT_EQ(text.find("STA I"), std::string::npos) << text;
}

// N = 2 in English units with every table: station values set by hand.
common::Data english_results() {
  // Station values are set by hand, so the formatting is checked apart from the solver.
  common::Data data;
  data.control.IUNIT = 1;
  data.stations.N = 2;
  data.stations.h = 12.0;
  common::Solution& sol = data.solution;
  sol.outcome = Outcome::Closed;
  sol.iterations = 3;
  sol.valid = true;
  // Each row holds X, deflection, slope, moment, shear, net force, EI and soil reaction, matching
  // the printed columns: the sixth value prints under NET_FORCE/STA and the last under SOIL_REACT.
  sol.stations = {
      {0.0, 0.5, -0.25, 0.0, 100.0, 100.0, 3e9, -2.0},
      {12.0, 0.25, -0.125, 1200.0, 100.0, 0.0, 3e9, -1.0},
      {24.0, 0.0, -0.03, 0.0, -50.0, -150.0, 0.0, 0.0},
  };
  data.supports.restraints.push_back({1, 1, 1, 0.0, 0.0});
  common::TieBack tb;
  tb.station = 1;
  tb.XTB = 1.0;
  data.supports.tie_backs.push_back(tb);
  // Station, depth, horizontal force, force and force per tie back, printed in that order in the
  // tie back table.
  sol.tie_backs.push_back({1, 1.0, -125.0, -125.0, -1000.0});
  data.control.points.push_back({1, 2, 0.0, 0.0});
  return data;
}

// X is kept in inches and printed in feet: 12.0 and 24.0 print as 1.000E+00 and 2.000E+00, as do
// the restraint depth 12.0 and the reaction depth 24.0. The tie back depth of 1.0 prints
// unchanged.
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

// A NoIteration outcome still prints the whole station table with a count of 0; empty tables print
// no restraint, tie back or reaction sections.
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
  // X of 0.5 m prints unchanged as 5.000E-01: SI values need no conversion.
  EXPECT_EQ(report_of(data, {}), expected);
}

TEST(ResultsReport, FailedIterationPrintsOnlyTheCountAndTheWarning) {
  struct Case {
    Outcome outcome;
    int count, beyond;
    std::string tail;
  };
  // LimitNotClosed prints two warning lines. DeflectionLimit prints only the count of stations
  // beyond the limit, here 17.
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
    // Station rows and tie backs are present, yet neither is printed for these outcomes.
    common::Data data = english_results();  // tables present but not printed
    data.solution.outcome = c.outcome;
    data.solution.iterations = c.count;
    data.solution.beyond_limit = c.beyond;
    data.solution.valid = false;
    ResultTables tables;
    tables.restraints.push_back({1, 12.0, -500.0, 25.0});
    // The char array plus the std::string gives a std::string.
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
  // The second row has TO 8 below FROM 9 and lists nothing. The third row reaches 1000 but lists
  // only stations 10 and 11, the last being N + 1.
  wall.data.supports.restraints = {
      {5, 7, 1, 100.0, 50.0}, {9, 8, 1, 100.0, 50.0}, {10, 1000, 1, 100.0, 50.0}};
  wall.w.reset(10);
  // Deflections of 0.01 s give a central-difference slope of (w[s+1] - w[s-1]) / 2h = 0.02 / 1.0 =
  // 0.02. At station 5 the force is 100 x 0.05 = 5 and the moment 50 x 0.02 = 1, at depth 5 x 0.5
  // = 2.5.
  for (int s = -1; s <= 11; ++s) wall.w[s] = 0.01 * s;
  // The outcome is built by hand rather than by running the wall, so the restraint rows depend
  // only on the set deflections.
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
  // Checked before substr, so the unsigned subtraction below cannot wrap. Only the tail is
  // compared, since the restraint table is the last section here.
  ASSERT_GE(report.size(), expected.size());
  EXPECT_EQ(report.substr(report.size() - expected.size()), expected);
}

}  // namespace
}  // namespace lumbor::solver
