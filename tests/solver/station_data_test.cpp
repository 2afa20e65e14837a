// The station arrays built from the wall sections, the loads table and the
// support table, their echo "STIFFNESS AND LOAD DATA", the support depths and
// the check below the wall.
#include "solver/station_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/stations.h"

namespace lumbor::solver {
namespace {

using common::LoadRow;
using common::RestraintRow;
using common::StationArray;
using common::TieBack;

// Relative tolerance for ExpectStations: the allowed error is kTol * (1 + |expected|), so an EI of
// 1.0e6 may differ by about 1e-3 and a zero by 1e-9.
constexpr double kTol = 1e-9;

// A problem on a grid of n increments of h (12 in, or 0.5 m), with the builder
// writing its echo to `out`.
struct Fixture {
  // Members are built in declaration order, and `builder` holds references to `data` and `report`
  // and reads data.control.IUNIT, so `data`, `out` and `report` must stay declared above
  // `builder`.
  explicit Fixture(int iunit = 1, int n = 20, double h = 12.0) : data(problem(iunit, n, h)) {}

  // Sets the grid both in `control` (NINC, HINC) and in `stations` (N, h) and sizes all six
  // station arrays for n increments; for n = 20, the refused-row cases show the builder accepting
  // stations -3 to 23.
  static common::Data problem(int iunit, int n, double h) {
    common::Data d;
    d.control.IUNIT = iunit;
    d.control.NINC = n;
    d.control.HINC = h;
    d.stations.N = n;
    d.stations.h = h;
    for (StationArray* a : {&d.stations.EI, &d.stations.Q, &d.stations.S, &d.stations.T,
                            &d.stations.R, &d.stations.P}) {
      a->reset(n);
    }
    return d;
  }
  // Adds an elastic cross section with the stiffness the wall model took from it.
  void cross_section(double ei_top, double ei_bot) {
    common::CrossSection cs;
    cs.EI_top = ei_top;
    cs.EI_bot = ei_bot;
    data.wall.cross_sections.push_back(cs);
  }
  // Returns everything written since the last out.str(""), which tests call to drop echo lines
  // they do not compare.
  std::string echo() const { return out.str(); }

  common::Data data;
  std::ostringstream out;
  common::ReportWriter report{out};
  // IUNIT picks the unit system: 1 gives the LBS/IN heading, 2 the KN/M one.
  StationDataBuilder builder{data, report, common::UnitSystem::of(data.control.IUNIT)};
};

// Walks every station from kFirst to last_station(), including those above 0 and below N, so a
// value spread past the wall ends also fails the check.
void ExpectStations(const StationArray& a, const std::function<double(int)>& expected,
                    const char* name) {
  for (int s = StationArray::kFirst; s <= a.last_station(); ++s) {
    EXPECT_NEAR(a[s], expected(s), kTol * (1 + std::abs(expected(s)))) << name << " at " << s;
  }
}

// Builds a TieBack directly from station, spring and load, so tests of apply_tie_back do not
// depend on how those values would be derived.
TieBack derived_tie_back(int station, double spring, double load) {
  TieBack tb;
  tb.station = station;
  tb.spring = spring;
  tb.load = load;
  return tb;
}

// ---- heading ----------------------------------------------------------------------

const char* const kHeadingLines =
    "\n\n\n"
    "      **************************************************\n"
    "      *        STIFFNESS AND LOAD DATA                 *\n"
    "      **************************************************\n"
    "\n"
    "      EI - FLEXURAL RIGIDITY,  Q - TRANSVERSE LOAD,\n"
    "      S - STIFFNESS OF TRANSVERSE RESISTANCE,\n"
    "      T - TORQUE,              P - AXIAL LOAD,\n"
    "      R - STIFFNESS OF TORSIONAL RESISTANCE.\n"
    "\n\n"
    "     FROM TO CONTD     EI         Q        S        T         R         P\n";

// Both heading tests share kHeadingLines; only the final units line differs between the systems.
TEST(StationDataEcho, HeadingInEnglishUnits) {
  Fixture f(1);
  f.builder.write_heading();
  EXPECT_EQ(f.echo(), std::string(kHeadingLines) +
                          "                   LBS-IN**2     LBS     LBS/IN    IN-LBS   IN-LBS"
                          "     LBS\n");
}

TEST(StationDataEcho, HeadingInSiUnits) {
  Fixture f(2, 20, 0.5);
  f.builder.write_heading();
  EXPECT_EQ(f.echo(), std::string(kHeadingLines) +
                          "                    KN- M**2      KN      KN/ M     M- KN    M- KN"
                          "      KN\n");
}

// ---- wall sections --------------------------------------------------------------------

TEST(StationDataWall, TwoSectionsChainTheirEiAndAverageWhereTheyMeet) {
  // With h = 12 in, 10 ft is 120 in, or 120 / 12 = station 10, so the sections cover stations
  // 0..10 and 10..20.
  Fixture f;  // English, h = 12 in: a depth in feet is its station
  f.cross_section(1.0e6, 1.0e6);
  f.cross_section(3.0e6, 5.0e6);  // tapered
  f.data.wall.sections = {{0.0, 10.0, 1}, {10.0, 20.0, 2}};
  f.builder.apply_wall_sections();
  // Each section puts half its EI on its end stations, so a shared station sums two halves:
  // station 10 gets 1.0e6/2 + 3.0e6/2 = 2.0e6; the taper climbs 0.2e6 per station from 3.0e6 to
  // 5.0e6, and station 20 gets 5.0e6 / 2.
  ExpectStations(
      f.data.stations.EI,
      [](int s) {
        if (s < 0 || s > 20) return 0.0;
        if (s == 0) return 0.5e6;
        if (s < 10) return 1.0e6;
        if (s == 10) return (1.0e6 + 3.0e6) / 2;
        const double tapered = 3.0e6 + 0.2e6 * (s - 10);
        return s == 20 ? tapered / 2 : tapered;
      },
      "EI");
  for (const StationArray* a : {&f.data.stations.Q, &f.data.stations.S, &f.data.stations.T,
                                &f.data.stations.R, &f.data.stations.P}) {
    ExpectStations(
        *a, [](int) { return 0.0; }, "other arrays");
  }
  // Each section echoes as a FROM line with CONTD 1 showing the top EI, then a TO line with CONTD
  // 0 showing the bottom EI.
  EXPECT_EQ(f.echo(),
            "        0      1  1.000E+06 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00\n"
            "           10  0  1.000E+06 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00\n"
            "       10      1  3.000E+06 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00\n"
            "           20  0  5.000E+06 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00\n");
}

TEST(StationDataWall, SiDepthsAreMetres) {
  // In SI a depth is in metres: 2.5 m / 0.5 m = station 5, so stations 0 and 5 get half of 1.6e5.
  Fixture f(2, 10, 0.5);
  f.cross_section(1.6e5, 1.6e5);
  f.data.wall.sections = {{0.0, 2.5, 1}};  // stations 0 .. 5
  f.builder.apply_wall_sections();
  ExpectStations(
      f.data.stations.EI,
      [](int s) { return s == 0 || s == 5 ? 0.8e5 : (s > 0 && s < 5 ? 1.6e5 : 0.0); }, "EI");
}

struct DepthCase {
  std::string name;
  double depth, h;
  int iunit, station;
};

// Depths round to the nearest station, half away from zero: -0.5 ft is -6 in, -6 / 12 = -0.5,
// giving -1; a depth past the int range gives INT_MAX.
const DepthCase kDepthCases[] = {
    {"TenFeetOnTwelveInches", 10.0, 12.0, 1, 10},
    {"TenPointFourFeetRoundsDown", 10.4, 12.0, 1, 10},
    {"HalfIncrementRoundsAwayFromZero", 10.5, 12.0, 1, 11},  // 126 / 12 = 10.5
    {"NegativeHalfRoundsAwayFromZero", -0.5, 12.0, 1, -1},
    {"FeetOnSixInches", 2.25, 6.0, 1, 5},  // 27 / 6 = 4.5
    {"SiMetres", 3.0, 0.5, 2, 6},
    {"SiHalf", 0.25, 0.5, 2, 1},
    {"FarBeyondAnyGridSaturates", 1e300, 1.0, 2, INT_MAX},
};

class StationOfDepthTest : public testing::TestWithParam<DepthCase> {};

TEST_P(StationOfDepthTest, NearestStation) {
  const DepthCase& c = GetParam();
  EXPECT_EQ(common::UnitSystem::of(c.iunit).station_of_depth(c.depth, c.h), c.station);
}

INSTANTIATE_TEST_SUITE_P(Depths, StationOfDepthTest, testing::ValuesIn(kDepthCases),
                         [](const auto& case_info) { return case_info.param.name; });

// ---- loads table ------------------------------------------------------------------------

TEST(StationDataLoads, RowsSpreadQTAndReversedPAndEchoAsRead) {
  Fixture f;
  f.cross_section(2.0e6, 2.0e6);
  f.data.wall.sections = {{0.0, 20.0, 1}};
  f.builder.apply_wall_sections();
  // Clears the wall-section echo so only the two load lines are compared.
  f.out.str("");
  f.builder.begin_loads(2);
  f.builder.apply_load_row(1, {1, 5, 5, 100.0, 0.0, 0.0});
  f.builder.apply_load_row(2, {1, 0, 4, 10.0, 24.0, 100.0});
  const common::Stations& st = f.data.stations;
  ExpectStations(
      st.Q,
      [](int s) {
        if (s == 5) return 100.0;
        if (s == 0 || s == 4) return 5.0;
        return s > 0 && s < 4 ? 10.0 : 0.0;
      },
      "Q");
  ExpectStations(
      st.T, [](int s) { return s == 0 || s == 4 ? 12.0 : (s > 0 && s < 4 ? 24.0 : 0.0); }, "T");
  // An axial load of +100 in the input acts as -100 on the stations.
  ExpectStations(
      st.P, [](int s) { return s == 0 || s == 4 ? -50.0 : (s > 0 && s < 4 ? -100.0 : 0.0); }, "P");
  ExpectStations(
      st.S, [](int) { return 0.0; }, "S");
  ExpectStations(
      st.R, [](int) { return 0.0; }, "R");
  // One couple, at FROM, of T / (2h) = 24 / 24.
  ASSERT_EQ(f.data.supports.couples.size(), 1u);
  EXPECT_EQ(f.data.supports.couples[0].station, 0);
  EXPECT_DOUBLE_EQ(f.data.supports.couples[0].value, 1.0);
  // The EI column shows the EI spread at FROM: 2.0E+06 inside, half at the top.
  EXPECT_EQ(f.echo(),
            "        5   5  0  2.000E+06 1.000E+02 0.000E+00 0.000E+00 0.000E+00 0.000E+00\n"
            "        0   4  0  1.000E+06 1.000E+01 0.000E+00 2.400E+01 0.000E+00 1.000E+02\n");
}

// KONT 2 continues a row into the next; the continuing rows set nodes at stations 0 and 10 and the
// last row ends at 20, so Q rises linearly 0 -> 10 -> 0 with half weight at both ends.
TEST(StationDataLoads, TriangularChainEchoesItsThreeLayouts) {
  Fixture f;
  f.builder.begin_loads(3);
  f.builder.apply_load_row(1, {2, 0, 0, 0.0, 0.0, 0.0});
  f.builder.apply_load_row(2, {2, 0, 10, 10.0, 0.0, 0.0});
  f.builder.apply_load_row(3, {1, 0, 20, 0.0, 0.0, -5.0});
  ExpectStations(
      f.data.stations.Q,
      [](int s) {
        if (s < 0 || s > 20) return 0.0;
        const double v = s <= 10 ? s : 20.0 - s;
        return s == 0 || s == 20 ? v / 2 : v;
      },
      "Q");
  // Station 10 is interior to the chain, so it keeps the full node value and is not halved.
  EXPECT_DOUBLE_EQ(f.data.stations.Q[10], 10.0);
  EXPECT_TRUE(f.data.supports.couples.empty());
  // The echo has three layouts: the opening row shows FROM with CONTD 1, a middle row only TO with
  // CONTD 1, and the closing row TO with CONTD 0 and its P of -5.
  EXPECT_EQ(f.echo(),
            "        0      1  0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00\n"
            "           10  1  0.000E+00 1.000E+01 0.000E+00 0.000E+00 0.000E+00 0.000E+00\n"
            "           20  0  0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00-5.000E+00\n");
}

// ---- support table ------------------------------------------------------------------------

TEST(StationDataSupports, RestraintsThenTieBackSpreadAndEcho) {
  Fixture f;
  f.data.control.NTIE = 1;
  // NTIE is set first, so support_count = 1 restraint row + 1 tie back = 2.
  f.builder.begin_supports(1);
  EXPECT_EQ(f.data.supports.support_count, 2);
  // RestraintRow reads FROM 0, ITO 2, continuation 1, S 50, R 7; over 0..2 the ends get half: 25
  // and 3.5.
  f.builder.apply_restraint_row(1, {0, 2, 1, 50.0, 7.0});
  // A tie back adds its spring to S and its load to Q at one station, echoed as a row from 12 to
  // 12.
  f.builder.apply_tie_back(1, derived_tie_back(12, 300.0, -40.0));
  const common::Stations& st = f.data.stations;
  ExpectStations(
      st.S, [](int s) { return s == 12              ? 300.0
                               : s == 1             ? 50.0
                               : (s == 0 || s == 2) ? 25.0
                                                    : 0.0; },
      "S");
  ExpectStations(
      st.R, [](int s) { return s == 1               ? 7.0
                               : (s == 0 || s == 2) ? 3.5
                                                    : 0.0; }, "R");
  ExpectStations(
      st.Q, [](int s) { return s == 12 ? -40.0 : 0.0; }, "Q");
  ASSERT_EQ(f.data.supports.restraints.size(), 1u);
  EXPECT_EQ(f.data.supports.restraints[0].ITO, 2);
  EXPECT_DOUBLE_EQ(f.data.supports.restraints[0].S, 50.0);
  ASSERT_EQ(f.data.supports.tie_backs.size(), 1u);
  EXPECT_EQ(f.data.supports.tie_backs[0].station, 12);
  EXPECT_EQ(f.echo(),
            "        0   2  0  0.000E+00 0.000E+00 5.000E+01 0.000E+00 7.000E+00 0.000E+00\n"
            "       12  12  0  0.000E+00-4.000E+01 3.000E+02 0.000E+00 0.000E+00 0.000E+00\n");
}

struct DepthRuleCase {
  std::string name;
  std::vector<LoadRow> loads;
  std::vector<RestraintRow> restraints;
  std::vector<int> tie_back_stations;
  // Depths are given in stations; the test multiplies by h = 12 to compare with the depths the
  // builder stores in inches.
  double first, last;  // in stations; h = 12
};

// Load row fields are KONT, FROM, TO; restraint row fields are FROM, ITO, continuation; in these
// cases support-table entries replace the depths taken from loads, and tie backs alone give the
// first and last tie-back stations.
const DepthRuleCase kDepthRuleCases[] = {
    {"LoadsAlone", {{1, 2, 2}, {1, 8, 8}}, {}, {}, 2, 8},
    {"SingleLoadRowIsFirstAndLast", {{1, 5, 5}}, {}, {}, 5, 5},
    {"LoadRangeSetsNothing", {{1, 0, 4}, {1, 6, 6}}, {}, {}, 0, 6},
    {"SupportTableOverrides", {{1, 2, 2}, {1, 8, 8}}, {{3, 3, 1}}, {12}, 3, 12},
    {"RestraintRangeLeavesLoadFirst", {{1, 2, 2}, {1, 8, 8}}, {{0, 4, 1}}, {12}, 2, 12},
    {"LastRestraintIsLastWithoutTieBacks", {}, {{3, 3, 1}, {9, 9, 1}}, {}, 3, 9},
    {"TieBacksAlone", {}, {}, {4, 7, 15}, 4, 15},
};

class SupportDepthTest : public testing::TestWithParam<DepthRuleCase> {};

TEST_P(SupportDepthTest, FirstAndLastSingleStationRows) {
  const DepthRuleCase& c = GetParam();
  Fixture f;
  // NTIE must be set before begin_supports, which counts tie backs into support_count.
  f.data.control.NTIE = static_cast<int>(c.tie_back_stations.size());
  f.builder.begin_loads(static_cast<int>(c.loads.size()));
  for (std::size_t k = 0; k < c.loads.size(); ++k) {
    // Rows are numbered from 1, the numbers that refusal messages report.
    f.builder.apply_load_row(static_cast<int>(k + 1), c.loads[k]);
  }
  f.builder.begin_supports(static_cast<int>(c.restraints.size()));
  EXPECT_EQ(f.data.supports.support_count,
            static_cast<int>(c.restraints.size() + c.tie_back_stations.size()));
  for (std::size_t k = 0; k < c.restraints.size(); ++k) {
    f.builder.apply_restraint_row(static_cast<int>(k + 1), c.restraints[k]);
  }
  for (std::size_t k = 0; k < c.tie_back_stations.size(); ++k) {
    f.builder.apply_tie_back(static_cast<int>(k + 1),
                             derived_tie_back(c.tie_back_stations[k], 1.0, -1.0));
  }
  EXPECT_DOUBLE_EQ(f.data.supports.first_support_depth, c.first * 12.0);
  EXPECT_DOUBLE_EQ(f.data.supports.last_support_depth, c.last * 12.0);
}

INSTANTIATE_TEST_SUITE_P(Depths, SupportDepthTest, testing::ValuesIn(kDepthRuleCases),
                         [](const auto& case_info) { return case_info.param.name; });

// ---- refused rows --------------------------------------------------------------------------

struct RefusedCase {
  std::string name;
  std::function<void(Fixture&)> apply;
  std::string message;
};

// With N = 20 the accepted stations run from -3 to 23; a wall depth of 25 ft is station 25 and a
// tie back at 24 both fall outside.
const RefusedCase kRefusedCases[] = {
    {"LoadRowBeyondGrid",
     [](Fixture& f) {
       f.builder.begin_loads(3);
       f.builder.apply_load_row(3, {1, 0, 45, 1.0, 0.0, 0.0});
     },
     "ERROR -- LOAD ROW 3 REACHES STATION 45 OUTSIDE -3 TO 23"},
    {"RestraintRowAboveGrid",
     [](Fixture& f) {
       f.builder.begin_supports(2);
       f.builder.apply_restraint_row(2, {-4, 0, 1, 1.0, 0.0});
     },
     "ERROR -- RESTRAINT ROW 2 REACHES STATION -4 OUTSIDE -3 TO 23"},
    {"TieBackBeyondGrid",
     [](Fixture& f) {
       f.data.control.NTIE = 1;
       f.builder.begin_supports(0);
       f.builder.apply_tie_back(1, derived_tie_back(24, 1.0, -1.0));
     },
     "ERROR -- TIE BACK 1 AT STATION 24 OUTSIDE -3 TO 23"},
    {"WallSectionBeyondGrid",
     [](Fixture& f) {
       f.cross_section(1.0, 1.0);
       f.data.wall.sections = {{0.0, 25.0, 1}};
       f.builder.apply_wall_sections();
     },
     "ERROR -- WALL SECTION 1 REACHES STATION 25 OUTSIDE -3 TO 23"},
    {"WallSectionWithoutItsCrossSection",
     [](Fixture& f) {
       f.cross_section(1.0, 1.0);
       f.data.wall.sections = {{0.0, 10.0, 1}, {10.0, 20.0, 3}};
       f.builder.apply_wall_sections();
     },
     "ERROR -- WALL SECTION 2 NAMES CROSS SECTION 3, NOT ONE OF 1 TO 1"},
    {"WallSectionUpsideDown",
     [](Fixture& f) {
       f.cross_section(1.0, 1.0);
       f.data.wall.sections = {{10.0, 5.0, 1}};
       f.builder.apply_wall_sections();
     },
     "ERROR STOP -- STATIONS NOT IN ORDER"},
    {"LoadRowBackwards",
     [](Fixture& f) {
       f.builder.begin_loads(1);
       f.builder.apply_load_row(1, {1, 6, 5, 1.0, 0.0, 0.0});
     },
     "ERROR STOP -- STATIONS NOT IN ORDER"},
    {"LoadContinuationCodeNeitherOneNorTwo",
     [](Fixture& f) {
       f.builder.begin_loads(1);
       f.builder.apply_load_row(1, {3, 0, 5, 1.0, 0.0, 0.0});
     },
     "ERROR -- LOAD ROW 1: CONTINUATION CODE KONT 3 MUST BE 1 OR 2"},
    {"LastLoadRowLeavesChainOpen",
     [](Fixture& f) {
       f.builder.begin_loads(1);
       f.builder.apply_load_row(1, {2, 0, 5, 1.0, 0.0, 0.0});
     },
     "ERROR -- LOAD ROW 1 CONTINUES TO A NEXT ROW, BUT IT IS THE LAST LOAD ROW"},
    {"LastRestraintRowLeavesChainOpen",
     [](Fixture& f) {
       // NTIE = 1 means a tie back still follows, yet restraint row 2 may not continue, because it
       // is the last restraint row.
       f.data.control.NTIE = 1;
       f.builder.begin_supports(2);
       f.builder.apply_restraint_row(1, {0, 0, 1, 1.0, 0.0});
       f.builder.apply_restraint_row(2, {4, 4, 2, 1.0, 0.0});
     },
     "ERROR -- RESTRAINT ROW 2 CONTINUES TO A NEXT ROW, BUT IT IS THE LAST RESTRAINT ROW"},
};

class RefusedRowTest : public testing::TestWithParam<RefusedCase> {};

// Each case must throw common::InputError; if nothing is thrown FAIL ends the test, and any other
// exception type escapes and fails it too.
TEST_P(RefusedRowTest, EndsTheRunWithItsMessage) {
  const RefusedCase& c = GetParam();
  Fixture f;
  try {
    c.apply(f);
    FAIL() << "no error";
  } catch (const common::InputError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedRowTest, testing::ValuesIn(kRefusedCases),
                         [](const auto& case_info) { return case_info.param.name; });

// ---- below the wall --------------------------------------------------------------------------

struct BelowCase {
  std::string name;
  std::function<void(common::Stations&)> put;  // N = 20
  bool refused;
};

// For N = 20, Q and S are checked only at station 21, while EI, P, T and R are checked at station
// 22; Q and S at 22, and anything at 23, are not checked.
const BelowCase kBelowCases[] = {
    {"NothingBelow", [](common::Stations& st) { st.Q[20] = 5.0; }, false},
    {"LoadAtNPlus1", [](common::Stations& st) { st.Q[21] = 5.0; }, true},
    {"SpringAtNPlus1", [](common::Stations& st) { st.S[21] = 1.0; }, true},
    {"StiffnessAtNPlus2", [](common::Stations& st) { st.EI[22] = 1.0; }, true},
    {"AxialLoadAtNPlus2", [](common::Stations& st) { st.P[22] = -1.0; }, true},
    {"TorqueAtNPlus2", [](common::Stations& st) { st.T[22] = 1.0; }, true},
    {"RotationalSpringAtNPlus2", [](common::Stations& st) { st.R[22] = 1.0; }, true},
    // A load row with Q equal to P puts Q and -P there; they must not cancel.
    {"CancellingValuesAtNPlus1",
     [](common::Stations& st) {
       // Q = 100 and P = -100 at one station would sum to zero, so the check must test each array
       // on its own.
       st.Q[21] = 100.0;
       st.P[21] = -100.0;
     },
     true},
    {"LoadAndSpringAtNPlus2NotChecked",
     [](common::Stations& st) {
       st.Q[22] = 1.0;
       st.S[22] = 1.0;
     },
     false},
    {"NPlus3NotChecked", [](common::Stations& st) { st.EI[23] = 1.0; }, false},
};

class BelowWallTest : public testing::TestWithParam<BelowCase> {};

TEST_P(BelowWallTest, RefusesDataBelowTheWall) {
  const BelowCase& c = GetParam();
  Fixture f;
  // Writes straight into the station arrays, bypassing the builder, so only check_below_wall is
  // exercised.
  c.put(f.data.stations);
  if (c.refused) {
    try {
      check_below_wall(f.data.stations);
      FAIL() << "no error";
    } catch (const common::InputError& e) {
      EXPECT_STREQ(e.what(), "ERROR -- NON-ZERO TABLE 4 DATA BEYOND END");
    }
  } else {
    EXPECT_NO_THROW(check_below_wall(f.data.stations));
  }
}

INSTANTIATE_TEST_SUITE_P(Stations, BelowWallTest, testing::ValuesIn(kBelowCases),
                         [](const auto& case_info) { return case_info.param.name; });

// The refusal names the value, its station and the row that put it there.
TEST(BelowWall, DetailNamesTheRowThatPutDataThere) {
  Fixture f;
  f.builder.begin_loads(2);
  f.builder.set_input_line(14);
  f.builder.apply_load_row(1, {1, 3, 5, 2.0, 0.0, 0.0});
  f.builder.set_input_line(15);
  // Row 2 spans 19..21 with Q = 4, so station 21, one below the wall bottom at 20, gets half: 2.0.
  f.builder.apply_load_row(2, {1, 19, 21, 4.0, 0.0, 0.0});
  try {
    check_below_wall(f.data.stations);
    FAIL() << "no error";
  } catch (const common::InputError& e) {
    EXPECT_STREQ(e.what(), "ERROR -- NON-ZERO TABLE 4 DATA BEYOND END");
    // Q over stations 19 .. 21 puts half its value on station 21.
    EXPECT_EQ(e.detail,
              "Q = 2.000E+00 AT STATION 21, BELOW THE WALL BOTTOM AT STATION 20, PUT THERE BY "
              "LOAD ROW 2 AT LINE 15");
  }
}

}  // namespace
}  // namespace lumbor::solver
