// User p-y curves: which records the p-y options read, the echo of curves used
// alone (row layouts by the continuation flags, points heading, multiplied
// points) with their plot-data lines and stored table, the curves kept for a
// generation, and the curves refused.
#include "input/py_curves.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"

namespace lumbor::input {
namespace {

// Returns n blanks, used to spell out the fixed-column echo lines.
std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Builds a wall of 40 increments of 12 in with the excavation at 120 in (station 10) and one wall
// section. Only the p-y option, the user curve count, the earth-pressure option and the unit code
// vary between tests.
common::Control control_with(int kpyop, int npyu, int kep, int iunit = 1) {
  common::Control c;
  c.IUNIT = iunit;
  c.KPYOP = kpyop;
  c.NPYU = npyu;
  c.KEP = kep;
  c.HINC = 12.0;
  c.XEXC = 120.0;
  c.NINC = 40;
  c.NWSEC = 1;
  return c;
}

// Collects everything one call of read_py_curves leaves behind, so each test checks only the parts
// it needs.
struct Outcome {
  CurveReading reading = CurveReading::None;
  bool generate = false;
  std::string report, plot;
  common::Curves curves;
  int next = 0;  // the value that follows the curve records
};

// Runs read_py_curves and then reads one more value. That value shows where the call stopped in
// the text: the header's first number if nothing was read, 999 if all the curves were.
Outcome read(const std::string& text, const common::Control& control) {
  std::istringstream in(text);
  common::FreeReader reader(in);
  std::ostringstream report_text, plot;
  common::ReportWriter report(report_text);
  Outcome o;
  o.reading = read_py_curves(reader, report, plot, control, common::UnitSystem::of(control.IUNIT),
                             o.curves);
  o.generate = generates(o.reading);
  reader.read(o.next);
  o.report = report_text.str();
  o.plot = plot.str();
  return o;
}

// The plot-data lines as numbers (free format: the spacing is not fixed).
std::vector<std::vector<double>> numbers(const std::string& plot) {
  // Splits each plot line into numbers, so tests compare values and not spacing. Every line must
  // still begin with a blank.
  std::vector<std::vector<double>> lines;
  std::istringstream in(plot);
  for (std::string line; std::getline(in, line);) {
    EXPECT_EQ(line.substr(0, 1), " ") << "a free-format line starts with a blank";
    std::istringstream values(line);
    std::vector<double> v;
    for (double x; values >> x;) v.push_back(x);
    lines.push_back(v);
  }
  return lines;
}

// ---- which records are read ----------------------------------------------------------

struct ReadingCase {
  const char* name;
  int kpyop, npyu, kep;
  CurveReading expected;
};

class WhatIsRead : public ::testing::TestWithParam<ReadingCase> {};

// Cases fix the choice. With option 2, a positive count reads user curves before the generation,
// except with earth-pressure option 4, which skips them. A zero count with option 2 still
// generates; a negative one reads nothing. Options of 1 or below with a positive count read user
// curves alone; option 3 reads nothing.
TEST_P(WhatIsRead, ByTheOptions) {
  const ReadingCase& c = GetParam();
  EXPECT_EQ(curve_reading(c.kpyop, c.npyu, c.kep), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Options, WhatIsRead,
    ::testing::Values(ReadingCase{"GeneratedOnly", 2, 0, 2, CurveReading::GenerationOnly},
                      ReadingCase{"UserThenGenerated", 2, 3, 2, CurveReading::UserBeforeGeneration},
                      ReadingCase{"UserThenGeneratedWithoutEarthPressure", 2, 3, 0,
                                  CurveReading::UserBeforeGeneration},
                      ReadingCase{"SpringOptionSkipsUserCurves", 2, 1, 4,
                                  CurveReading::GenerationOnly},
                      ReadingCase{"GenerationWithNegativeCount", 2, -1, 2, CurveReading::None},
                      ReadingCase{"UserOnlyOption1", 1, 2, 0, CurveReading::UserOnly},
                      ReadingCase{"UserOnlyOption0", 0, 2, 4, CurveReading::UserOnly},
                      ReadingCase{"UserOnlyNegativeOption", -1, 2, 0, CurveReading::UserOnly},
                      ReadingCase{"Option3IgnoresCurves", 3, 2, 0, CurveReading::None},
                      ReadingCase{"NoCurvesGiven", 1, 0, 0, CurveReading::None},
                      ReadingCase{"NegativeCountOption1", 1, -2, 0, CurveReading::None}),
    [](const auto& case_info) { return case_info.param.name; });

struct NothingReadCase {
  const char* name;
  int kpyop, npyu, kep;
  bool generate;
  std::string plot;
};

class NothingRead : public ::testing::TestWithParam<NothingReadCase> {};

// The curve records that follow are left for whoever reads next.
TEST_P(NothingRead, LeavesTheRecords) {
  const NothingReadCase& c = GetParam();
  // The text is one valid curve followed by 12-free data; o.next equal to 12 (the header's
  // station) proves not a single value was consumed.
  const Outcome o = read("12 2 1 1\n0 0\n1 10\n", control_with(c.kpyop, c.npyu, c.kep));
  EXPECT_EQ(o.generate, c.generate);
  EXPECT_EQ(o.reading, curve_reading(c.kpyop, c.npyu, c.kep));  // what was read is returned
  EXPECT_EQ(o.plot, c.plot);
  EXPECT_EQ(o.report, "");
  EXPECT_EQ(o.next, 12);
  EXPECT_TRUE(o.curves.table.empty());
  EXPECT_TRUE(o.curves.user_for_generation.empty());
}

// Only option 0 without curves writes plot data, the unit code and a zero count. The generate flag
// follows the reading chosen: springs and generation-only give true, a negative count with
// generation gives false.
INSTANTIATE_TEST_SUITE_P(
    Options, NothingRead,
    ::testing::Values(NothingReadCase{"Option0NoCurvesWritesUnitAndZero", 0, 0, 0, false, " 1 0\n"},
                      NothingReadCase{"Option1NoCurvesWritesNothing", 1, 0, 0, false, ""},
                      NothingReadCase{"Option3WithTwoCurves", 3, 2, 0, false, ""},
                      NothingReadCase{"SpringsWithOneCurve", 2, 1, 4, true, ""},
                      NothingReadCase{"GeneratedOnly", 2, 0, 2, true, ""},
                      NothingReadCase{"GenerationNegativeCount", 2, -1, 2, false, ""}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(UserCurves, SiProblemWithoutCurvesWritesItsUnit) {
  // Unit code 2 is written in place of 1.
  const Outcome o = read("999\n", control_with(0, 0, 0, 2));
  EXPECT_EQ(o.plot, " 2 0\n");
}

// ---- curves used alone ---------------------------------------------------------------

// Three curves with the excavation at 120 in and increments of 12 in: station
// 5 (60 in) stands alone, station 10 (120 in) opens a chain, station 12
// continues it. The second header keeps the multipliers of the first ("/").
const std::string kThreeCurves =
    "5 2 2.0 3.0\n"
    "0.5 100\n"
    "1.0 150\n"
    "10 2 /\n"
    "0 0\n"
    "2 50\n"
    "12 2 1 1\n"
    "0 0\n"
    "1 10\n"
    "999\n";

// Banner of six blanks and fifty asterisks framing the echo heading.
const std::string kStars = B(6) + std::string(50, '*') + "\n";
const std::string kHeading =
    "\n\n" + kStars + B(6) + "*     INPUTTED  SOIL RESISTANCE (P-Y) CURVES     *\n" + kStars + "\n";
const std::string kColumns =
    "\n\n     FROM TO CONTD      P-MULTIPLIER  Y-MULTIPLIER      POINTS     \n";
const std::string kPointsHeading = "\n" + B(18) + "    Y    " + B(12) + "   P    \n" + B(20) +
                                   " IN" + B(16) + " LBS/IN\n" + B(18) + "---------" + B(12) +
                                   "--------\n";

// One echoed point: y after 17 blanks, p after 10 more, each already in E form.
std::string point(const char* y, const char* p) { return B(17) + y + B(10) + p + "\n"; }

// Worked values. The first curve has P multiplier 2 and Y multiplier 3, so (0.5, 100) echoes as y
// 1.5, p 200. The second header's "/" keeps 2 and 3, giving (2, 50) as y 6, p 100. The layout of
// each row follows the continuation flag: depth 60 in is above the excavation, 120 and 144 in are
// not.
TEST(UserCurves, EchoRowsByContinuation) {
  const Outcome o = read(kThreeCurves, control_with(1, 3, 0));
  const std::string expected =
      kHeading +
      // alone: FROM and TO, multipliers in 0.xxxE form, 8 blanks, count in 4
      kColumns + B(5) + "   5" + "   5" + "  0" + B(5) + "     0.200E+01" + "     0.300E+01" +
      B(8) + "   2\n" + kPointsHeading + point(" 1.500E+00", " 2.000E+02") +
      point(" 3.000E+00", " 3.000E+02") +
      // opens a chain: FROM only, multipliers in 1.xxxE form, 10 blanks, count in 3
      kColumns + B(5) + "  10" + B(4) + "  1" + B(5) + "     2.000E+00" + "     3.000E+00" + B(10) +
      "  2\n" + kPointsHeading + point(" 0.000E+00", " 0.000E+00") +
      point(" 6.000E+00", " 1.000E+02") +
      // follows a continued curve: TO only
      kColumns + B(9) + "  12" + "  1" + B(5) + "     1.000E+00" + "     1.000E+00" + B(10) +
      "  2\n" + kPointsHeading + point(" 0.000E+00", " 0.000E+00") +
      point(" 1.000E+00", " 1.000E+01");
  EXPECT_EQ(o.report, expected);
  EXPECT_FALSE(o.generate);
  EXPECT_EQ(o.next, 999);
}

// Points written in the scientific form are echoed in the plot data from
// their decimals: the shortest form of each value, the zeros that end the
// digits dropped; a point times a multiplier other than one, and a decimal of
// sixteen digits, from the value.
TEST(UserCurves, PlotLinesOfPointsInTheScientificForm) {
  // The second curve has P multiplier 2, so 3.0 is written as 6 and -45 as -90 from the product.
  // The first curve's multipliers are 1, so its values keep their written decimals, 2.5D-06 is
  // taken as a D exponent and echoed as 2.5E-06.
  const std::string text =
      "4 3 1.0 1.0\n"
      "-1.500000000e+00 4.500000000e+01\n"
      "7.500000000e-04 -8.289070872E+00\n"
      "1.234567890123456e+05 2.5D-06\n"
      "8 2 2.0 1.0\n"
      "1.250000000e-01 3.000000000e+00\n"
      "2.0e0 -4.5e+01\n"
      "999\n" + std::string(64, ' ') + "\n";
  const Outcome o = read(text, control_with(1, 2, 0));
  // The plot data opens with the unit code and the curve count, then gives each curve its station
  // and point count.
  EXPECT_EQ(o.plot,
            " 1 2\n"
            " 4 3\n -1.5 45\n 0.00075 -8.289070872\n 123456.7890123456 2.5E-06\n"
            " 8 2\n 0.125 6\n 2 -90\n");
  EXPECT_EQ(o.next, 999);
}

TEST(UserCurves, PlotLinesAndStoredTable) {
  const Outcome o = read(kThreeCurves, control_with(1, 3, 0));
  // IUNIT and the count; per curve its station and points, then y and p
  // multiplied (p not yet per station).
  const std::vector<std::vector<double>> expected_plot = {
      {1, 3}, {5, 2}, {1.5, 200}, {3, 300}, {10, 2}, {0, 0}, {6, 100}, {12, 2}, {0, 0}, {1, 10}};
  EXPECT_EQ(numbers(o.plot), expected_plot);

  struct Stored {
    int station, contd;
    std::vector<double> y, p;
  };
  // Stored p is the multiplied p times the 12 in increment, 200 x 12 = 2400; y is stored only
  // multiplied.
  const Stored expected[] = {{5, 0, {1.5, 3.0}, {200 * 12.0, 300 * 12.0}},
                             {10, 1, {0.0, 6.0}, {0.0, 100 * 12.0}},
                             {12, 1, {0.0, 1.0}, {0.0, 10 * 12.0}}};
  ASSERT_EQ(o.curves.table.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const common::PyCurve& c = o.curves.table[i];
    EXPECT_EQ(c.FROM, expected[i].station);
    EXPECT_EQ(c.TO, expected[i].station);
    EXPECT_EQ(c.CONTD, expected[i].contd);
    ASSERT_EQ(c.n, 2);
    for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_DOUBLE_EQ(c.y[k], expected[i].y[k]) << "curve " << i << " point " << k;
      EXPECT_DOUBLE_EQ(c.p[k], expected[i].p[k]) << "curve " << i << " point " << k;
    }
  }
  // The multipliers keep the last header's values.
  EXPECT_EQ(o.curves.PMULT, 1.0);
  EXPECT_EQ(o.curves.YMULT, 1.0);
  EXPECT_TRUE(o.curves.user_for_generation.empty());
}

TEST(UserCurves, FirstCurveOfAProblemStartsAChainWhenContinued) {
  // A first curve below the excavation takes the layout "FROM only" (previous
  // flag 0), and a second one, flat between equal deflections, "TO only".
  const Outcome o = read("11 2 1 1\n0 0\n0 5\n13 2 1 1\n0 0\n1 1\n999\n", control_with(0, 2, 0));
  const std::string row1 =
      B(5) + "  11" + B(4) + "  1" + B(5) + "     1.000E+00" + "     1.000E+00" + B(10) + "  2\n";
  const std::string row2 =
      B(9) + "  13" + "  1" + B(5) + "     1.000E+00" + "     1.000E+00" + B(10) + "  2\n";
  EXPECT_NE(o.report.find(kColumns + row1 + kPointsHeading), std::string::npos);
  EXPECT_NE(o.report.find(kColumns + row2 + kPointsHeading), std::string::npos);
  EXPECT_EQ(o.curves.table.size(), 2u);
}

TEST(ContinuationFlag, ByDepthAgainstExcavation) {
  EXPECT_EQ(continuation_flag(5, 12.0, 120.0), 0);
  EXPECT_EQ(continuation_flag(10, 12.0, 120.0), 1);  // at the excavation level
  EXPECT_EQ(continuation_flag(12, 12.0, 120.0), 1);
  EXPECT_EQ(continuation_flag(0, 0.5, 0.0), 1);
  EXPECT_EQ(continuation_flag(-1, 0.5, 0.0), 0);
}

// ---- curves read before a generation -------------------------------------------------

TEST(UserCurvesForGeneration, EchoedInTheLastLayoutAndKeptMultiplied) {
  // Option 2 with a count of 2 and earth-pressure option 1 reads user curves before a generation.
  // They go to user_for_generation, not to the table, and write no plot lines.
  const Outcome o =
      read("5 2 2 3\n0.5 100\n1 150\n12 2 1 0.5\n0 0\n2 10\n999\n", control_with(2, 2, 1));
  const std::string expected =
      kHeading + kColumns + B(9) + "   5" + "  0" + B(5) + "     2.000E+00" + "     3.000E+00" +
      B(10) + "  2\n" + kPointsHeading + point(" 1.500E+00", " 2.000E+02") +
      point(" 3.000E+00", " 3.000E+02") + kColumns + B(9) + "  12" + "  1" + B(5) +
      "     1.000E+00" + "     5.000E-01" + B(10) + "  2\n" + kPointsHeading +
      point(" 0.000E+00", " 0.000E+00") + point(" 1.000E+00", " 1.000E+01");
  EXPECT_EQ(o.report, expected);
  EXPECT_TRUE(o.generate);
  EXPECT_EQ(o.plot, "");
  EXPECT_TRUE(o.curves.table.empty());
  EXPECT_EQ(o.next, 999);

  ASSERT_EQ(o.curves.user_for_generation.size(), 2u);
  const common::UserCurve& first = o.curves.user_for_generation[0];
  EXPECT_EQ(first.station, 5);
  EXPECT_EQ(first.y, (std::vector<double>{1.5, 3.0}));
  // Kept values are multiplied but not by the increment: y 0.5 x 3 = 1.5, p 100 x 2 = 200. For the
  // second curve, y 2 x 0.5 = 1 and p 10 x 1 = 10.
  EXPECT_EQ(first.p, (std::vector<double>{200.0, 300.0}));  // not per station
  const common::UserCurve& second = o.curves.user_for_generation[1];
  EXPECT_EQ(second.station, 12);
  EXPECT_EQ(second.y, (std::vector<double>{0.0, 1.0}));
  EXPECT_EQ(second.p, (std::vector<double>{0.0, 10.0}));
}

// ---- refused curves -------------------------------------------------------------------

std::string curves_of(int count, int points) {
  // Builds count curves at stations 0, 1, and so on, each with multipliers 1 and points (k, k) for
  // k from 0.
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += std::to_string(i) + " " + std::to_string(points) + " 1 1\n";
    for (int k = 0; k < points; ++k) text += std::to_string(k) + " " + std::to_string(k) + "\n";
  }
  return text;
}

struct RefusedCase {
  const char* name;
  int kpyop, npyu;
  std::string text;
  std::string message;
  // Counts curves in either table, because a refusal leaves the curves read before it in place.
  std::size_t stored;  // curves stored before the refusal
};

class RefusedCurves : public ::testing::TestWithParam<RefusedCase> {};

// Earth-pressure option 0, so option 2 with a positive count always reads user curves before the
// generation.
TEST_P(RefusedCurves, WithItsMessage) {
  const RefusedCase& c = GetParam();
  std::istringstream in(c.text);
  common::FreeReader reader(in);
  std::ostringstream report_text, plot;
  common::ReportWriter report(report_text);
  common::Curves curves;
  try {
    read_py_curves(reader, report, plot, control_with(c.kpyop, c.npyu, 0),
                   common::UnitSystem::of(1), curves);
    FAIL() << "accepted";
  } catch (const common::InputError& e) {
    EXPECT_EQ(e.what(), c.message);
  }
  // Checks what was kept after the throw, so partial reading is part of the behaviour under test.
  EXPECT_EQ(curves.table.size() + curves.user_for_generation.size(), c.stored);
}

const char* const kTooMuch = "TOO MUCH DATA FOR AVAILABLE STORAGE";

INSTANTIATE_TEST_SUITE_P(
    Curves, RefusedCurves,
    ::testing::Values(
        RefusedCase{"FourHundredAndOne", 1, 401, curves_of(1, 2), kTooMuch, 0},
        RefusedCase{"TwoHundredAndOneAlone", 1, 201, curves_of(1, 2), kTooMuch, 0},
        RefusedCase{"TwoHundredAndOneBeforeGeneration", 2, 201, curves_of(1, 2), kTooMuch, 0},
        RefusedCase{"ThirtyFivePoints", 1, 2, curves_of(1, 34) + curves_of(1, 35), kTooMuch, 1},
        RefusedCase{"ThirtyFivePointsBeforeGeneration", 2, 1, curves_of(1, 35), kTooMuch, 0},
        RefusedCase{"OnePoint", 0, 1, "7 1 1 1\n0 0\n",
                    "ERROR -- P-Y CURVE 1 AT STATION 7 HAS 1 POINTS: AT LEAST 2 ARE NEEDED AT "
                    "LINE 1",
                    0},
        RefusedCase{"NegativePointCount", 2, 1, "7 -3 1 1\n",
                    "ERROR -- P-Y CURVE 1 AT STATION 7 HAS -3 POINTS: AT LEAST 2 ARE NEEDED AT "
                    "LINE 1",
                    0},
        RefusedCase{"DecreasingDeflections", 1, 3, "3 2 1 1\n0 0\n1 1\n12 3 1 1\n0 0\n2 5\n1.5 6\n",
                    "ERROR -- P-Y CURVE 2 AT STATION 12: DEFLECTIONS MUST NOT DECREASE AT LINE 7",
                    1},
        RefusedCase{"NegativeYMultiplierReversesTheCurve", 1, 1, "4 2 1 -1\n0 0\n1 1\n",
                    "ERROR -- P-Y CURVE 1 AT STATION 4: DEFLECTIONS MUST NOT DECREASE AT LINE 3",
                    0},
        RefusedCase{"DecreasingBeforeGeneration", 2, 1, "12 3 1 1\n0 0\n2 5\n1 6\n",
                    "ERROR -- P-Y CURVE 1 AT STATION 12: DEFLECTIONS MUST NOT DECREASE AT LINE 4",
                    0},
        // Header: station, points, P multiplier, Y multiplier; 12 units between stations.
        RefusedCase{"DeflectionTimesItsMultiplierOverflows", 1, 1, "4 2 1 10\n0 0\n1e308 1\n",
                    "ERROR -- P-Y CURVE 1 AT STATION 4: POINT 2 TIMES ITS MULTIPLIERS IS BEYOND "
                    "DOUBLE PRECISION AT LINE 3",
                    0},
        RefusedCase{"ResistanceTimesItsMultiplierOverflows", 1, 1, "4 2 10 1\n0 0\n1 -1e308\n",
                    "ERROR -- P-Y CURVE 1 AT STATION 4: POINT 2 TIMES ITS MULTIPLIERS IS BEYOND "
                    "DOUBLE PRECISION AT LINE 3",
                    0},
        RefusedCase{"ResistancePerStationOverflows", 1, 1, "4 2 1 1\n0 0\n1 1e308\n",
                    "ERROR -- P-Y CURVE 1 AT STATION 4: POINT 2 TIMES ITS MULTIPLIERS IS BEYOND "
                    "DOUBLE PRECISION AT LINE 3",
                    0},
        RefusedCase{"ResistanceOverflowsBeforeGeneration", 2, 1, "12 2 10 1\n0 1e308\n2 5\n",
                    "ERROR -- P-Y CURVE 1 AT STATION 12: POINT 1 TIMES ITS MULTIPLIERS IS BEYOND "
                    "DOUBLE PRECISION AT LINE 2",
                    0},
        // The wall of control_with has 40 increments: curves act on stations -1 .. 41.
        RefusedCase{"AboveTheWall", 1, 2, "-1 2 1 1\n0 0\n1 1\n-2 2 1 1\n0 0\n1 1\n",
                    "ERROR -- P-Y CURVE 2 AT STATION -2 LIES OUTSIDE THE WALL, STATIONS -1 TO 41 "
                    "AT LINE 4",
                    1},
        RefusedCase{"BelowTheWall", 1, 2, "41 2 1 1\n0 0\n1 1\n42 2 1 1\n0 0\n1 1\n",
                    "ERROR -- P-Y CURVE 2 AT STATION 42 LIES OUTSIDE THE WALL, STATIONS -1 TO 41 "
                    "AT LINE 4",
                    1},
        RefusedCase{"BelowTheWallBeforeGeneration", 2, 1, "50 2 1 1\n0 0\n1 1\n",
                    "ERROR -- P-Y CURVE 1 AT STATION 50 LIES OUTSIDE THE WALL, STATIONS -1 TO 41 "
                    "AT LINE 1",
                    0}),
    [](const auto& case_info) { return case_info.param.name; });

// The largest case that fits: 200 curves of 34 points. The last point is stored as y 33 and p 33 x
// 12.
TEST(UserCurves, TwoHundredCurvesOfThirtyFourPointsFit) {
  common::Control control = control_with(1, 200, 0);
  control.NINC = 200;  // a curve at every station 0 .. 199
  const Outcome o = read(curves_of(200, 34) + "999\n", control);
  ASSERT_EQ(o.curves.table.size(), 200u);
  EXPECT_EQ(o.curves.table.back().n, 34);
  EXPECT_EQ(o.curves.table.back().y[33], 33.0);
  EXPECT_EQ(o.curves.table.back().p[33], 33.0 * 12.0);
  EXPECT_EQ(o.next, 999);
}

// Without wall sections there is no wall for a curve to act on.
TEST(UserCurves, RefusedOnAWallWithoutSections) {
  // The wall-section check applies both to curves used alone (option 1) and to curves read before
  // a generation (option 2).
  for (const int kpyop : {1, 2}) {
    common::Control control = control_with(kpyop, 1, 0);
    control.NWSEC = 0;
    std::istringstream in("\n5 2 1 1\n0 0\n1 1\n");
    common::FreeReader reader(in);
    // Reads the blank first line, so the error's line number, 2, shows counting continues from the
    // reader's position.
    reader.read();  // the curve header is on line 2
    std::ostringstream report_text, plot;
    common::ReportWriter report(report_text);
    common::Curves curves;
    try {
      read_py_curves(reader, report, plot, control, common::UnitSystem::of(1), curves);
      ADD_FAILURE() << "accepted with KPYOP " << kpyop;
    } catch (const common::InputError& e) {
      EXPECT_STREQ(e.what(),
                   "ERROR -- P-Y CURVE 1 AT STATION 5 ACTS ON A WALL WITHOUT WALL SECTIONS AT "
                   "LINE 2");
    }
  }
}

// Every option of 1 or below, negative ones too, means user curves; 2 means generated; 3 means
// ignored.
TEST(PyCurveOption, UserUpToOneGeneratedAtTwoIgnoredAbove) {
  EXPECT_EQ(py_curve_option(-1), PyCurveOption::User);
  EXPECT_EQ(py_curve_option(1), PyCurveOption::User);
  EXPECT_EQ(py_curve_option(2), PyCurveOption::Generated);
  EXPECT_EQ(py_curve_option(3), PyCurveOption::Ignored);
}

}  // namespace
}  // namespace lumbor::input
