// Reading back the p-y curve file: the count and its limits, user curves at
// the head, generated curves assembled into 33 points at the nearest station,
// p made a force per station, the console count and the plot-data lines.
#include "input/py_curve_readback.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/free_reader.h"

namespace lumbor::input {
namespace {

// A generated curve's 34 point lines: excavation side y = 0, 1, ..., 16 with
// p = 10*y; backfill side y = 0, 2, ..., 32 with p = 100*y.
std::string generated_curve(double X) {
  std::ostringstream s;
  s << X << " 34\n";
  for (int k = 0; k < 17; ++k) s << k + 1 << " " << 10.0 * k << " " << k << "\n";
  for (int k = 0; k < 17; ++k) s << k + 18 << " " << 100.0 * 2 * k << " " << 2 * k << "\n";
  return s.str();
}

struct ReadBack {
  explicit ReadBack(const std::string& file, int user = 0, int KEP = 0) : in(file), reader(in) {
    control.IUNIT = 1;
    control.HINC = 12.0;
    control.NINC = 100;
    control.KEP = KEP;
    read_back_py_curves(reader, report_writer, plot, console, control, user, curves);
  }
  std::istringstream in;
  common::FreeReader reader;
  common::Control control;
  std::ostringstream report, plot, console;
  common::ReportWriter report_writer{report};
  common::Curves curves;
};

TEST(PyCurveReadBack, GeneratedCurveIsAssembledIntoThirtyThreePoints) {
  ReadBack r(" 1\n" + generated_curve(121.0));
  ASSERT_EQ(r.curves.table.size(), 1u);
  const common::PyCurve& c = r.curves.table[0];
  EXPECT_EQ(c.FROM, 10);
  EXPECT_EQ(c.TO, 10);
  EXPECT_EQ(c.CONTD, 1);
  EXPECT_EQ(c.n, 33);
  // Backfill side mirrored: y = -32, -30, ..., 0 with p = 100*|y| (times h).
  for (int k = 0; k < 17; ++k) {
    const double y = -2.0 * (16 - k);
    EXPECT_DOUBLE_EQ(c.y[static_cast<std::size_t>(k)], y) << k;
    EXPECT_DOUBLE_EQ(c.p[static_cast<std::size_t>(k)], -100.0 * y * 12.0) << k;
  }
  // Excavation side from its second point: y = 1 .. 16, p = -10*y (times h).
  for (int k = 17; k < 33; ++k) {
    const double y = k - 16;
    EXPECT_DOUBLE_EQ(c.y[static_cast<std::size_t>(k)], y) << k;
    EXPECT_DOUBLE_EQ(c.p[static_cast<std::size_t>(k)], -10.0 * y * 12.0) << k;
  }
  EXPECT_EQ(r.console.str(), " 1\n");
  std::string plot = " 1 1\n     121.00    33\n";
  for (int k = 0; k < 17; ++k) plot += " " + std::to_string(-2 * (16 - k)) + " " + std::to_string(200 * (16 - k)) + "\n";
  for (int k = 17; k < 33; ++k) plot += " " + std::to_string(k - 16) + " " + std::to_string(-10 * (k - 16)) + "\n";
  EXPECT_EQ(r.plot.str(), plot);
}

TEST(PyCurveReadBack, StationIsTheNearestHalvesAwayFromZero) {
  struct Case {
    double X;
    int station;
  } cases[] = {{121.0, 10}, {126.0, 11}, {125.9, 10}, {0.1, 0}, {6.0, 1}};
  for (const Case& c : cases) {
    ReadBack r(" 1\n" + generated_curve(c.X));
    ASSERT_EQ(r.curves.table.size(), 1u);
    EXPECT_EQ(r.curves.table[0].FROM, c.station) << c.X;
  }
}

TEST(PyCurveReadBack, UserCurvesAtTheHeadAreReadAsStationAndCount) {
  const std::string file = " 3\n 4 2\n 1 5.5 0\n 2 7.5 1.5\n 9 3\n 1 0 0\n 2 1 1\n 3 2 4\n" +
                           generated_curve(60.0);
  ReadBack r(file, 2);
  ASSERT_EQ(r.curves.table.size(), 3u);
  const common::PyCurve& u = r.curves.table[0];
  EXPECT_EQ(u.FROM, 4);
  EXPECT_EQ(u.CONTD, 1);
  EXPECT_EQ(u.n, 2);
  EXPECT_DOUBLE_EQ(u.y[1], 1.5);
  EXPECT_DOUBLE_EQ(u.p[1], 7.5 * 12.0);
  EXPECT_EQ(r.curves.table[1].FROM, 9);
  EXPECT_EQ(r.curves.table[1].n, 3);
  EXPECT_EQ(r.curves.table[2].FROM, 5);
  EXPECT_EQ(r.curves.table[2].n, 33);
  // Every heading of the block reads as depth and point count.
  const std::string plot = r.plot.str();
  EXPECT_EQ(plot.substr(0, plot.find("      60.00")),
            " 1 3\n      48.00     2\n 0 5.5\n 1.5 7.5\n     108.00     3\n 0 0\n 1 1\n 4 2\n");
}

TEST(PyCurveReadBack, RetainedSoilSpringsAtTheHeadStayOutOfThePlotData) {
  ReadBack r(" 2\n 3 2\n 1 10 -1\n 2 -10 1\n" + generated_curve(60.0), 1, 4);
  ASSERT_EQ(r.curves.table.size(), 2u);
  EXPECT_EQ(r.curves.table[0].FROM, 3);
  EXPECT_DOUBLE_EQ(r.curves.table[0].p[1], -10.0 * 12.0);
  EXPECT_TRUE(r.plot.str().starts_with(" 1 1\n      60.00    33\n")) << r.plot.str();
  EXPECT_EQ(r.console.str(), " 2\n");
}

TEST(PyCurveReadBack, CountOfZeroStoresNothing) {
  ReadBack r(" 0\n");
  EXPECT_TRUE(r.curves.table.empty());
  EXPECT_EQ(r.report.str(), "\n" + std::string(20, ' ') + "\n");
  EXPECT_EQ(r.plot.str(), " 1 0\n");
}

TEST(PyCurveReadBack, CountsBeyondTheCurveTableAndNegativeCountsEndTheRun) {
  for (int N : {201, 400, 401}) {
    try {
      ReadBack r(" " + std::to_string(N) + "\n");
      ADD_FAILURE() << N << " curves were accepted";
    } catch (const common::InputError& e) {
      EXPECT_STREQ(e.what(), "TOO MUCH DATA FOR AVAILABLE STORAGE") << N;
      EXPECT_EQ(e.trailing_empty_lines, 2);
    }
  }
  EXPECT_THROW(ReadBack(" -1\n"), common::EndOfRun);
}

TEST(PyCurveReadBack, AFileEndingInsideACurveIsAnInputError) {
  EXPECT_THROW(ReadBack(" 2\n" + generated_curve(60.0)), common::InputError);
}

// A damaged file whose curves the solution could not use ends the run with a
// message naming the line that ends the curve (the wall has 100 increments of
// 12 in: stations -3 to 103).
TEST(PyCurveReadBack, CurvesTheSolutionCannotUseAreRefused) {
  struct Case {
    const char* name;
    std::string file;
    int user;
    const char* message;
  };
  std::string decreasing_backfill = generated_curve(60.0);
  // Point 20 (backfill y = 4) written as y = 0.5, below point 19 (y = 2).
  const std::string point_20 = "\n20 400 4\n";
  decreasing_backfill.replace(decreasing_backfill.find(point_20), point_20.size(), "\n20 400 0.5\n");
  const Case cases[] = {
      {"UserCurveBelowTheWall", " 1\n 104 2\n 1 0 0\n 2 -5 1\n", 1,
       "ERROR -- THE P-Y CURVE FILE HOLDS A CURVE AT STATION 104, OFF THE STATIONS -3 TO 103 AT "
       "LINE 4"},
      {"UserCurveAboveTheArrays", " 1\n -4 2\n 1 0 0\n 2 -5 1\n", 1,
       "ERROR -- THE P-Y CURVE FILE HOLDS A CURVE AT STATION -4, OFF THE STATIONS -3 TO 103 AT "
       "LINE 4"},
      // 1E300 / 12 increments saturates at the largest station number.
      {"GeneratedCurveFarBelowTheWall", " 1\n" + generated_curve(1e300), 0,
       "ERROR -- THE P-Y CURVE FILE HOLDS A CURVE AT STATION 2147483647, OFF THE STATIONS -3 TO "
       "103 AT LINE 36"},
      // 1E308 x 12 in is beyond the largest real.
      {"ReactionTooLargeForTheIncrement", " 1\n 5 2\n 1 0 0\n 2 -1E308 1\n", 1,
       "ERROR -- THE P-Y CURVE FILE HOLDS A REACTION TOO LARGE FOR THE INCREMENT LENGTH AT LINE "
       "4"},
      {"UserDeflectionsDecrease", " 1\n 5 2\n 1 0 1\n 2 -5 0.5\n", 1,
       "ERROR -- THE P-Y CURVE FILE HOLDS A CURVE WHOSE DEFLECTIONS DECREASE AT LINE 4"},
      {"GeneratedDeflectionsDecrease", " 1\n" + decreasing_backfill, 0,
       "ERROR -- THE P-Y CURVE FILE HOLDS A CURVE WHOSE DEFLECTIONS DECREASE AT LINE 36"},
      // 100 over 1E-320 is beyond the largest real.
      {"SegmentTooSteep", " 1\n 5 2\n 1 0 0\n 2 -100 1E-320\n", 1,
       "ERROR -- THE P-Y CURVE FILE HOLDS A CURVE SEGMENT TOO STEEP FOR THE RANGE OF REALS AT "
       "LINE 4"},
  };
  for (const Case& c : cases) {
    try {
      ReadBack r(c.file, c.user);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const common::InputError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
}

TEST(PyCurveReadBack, CurvesAtTheEndsOfTheStationArraysAreKept) {
  ReadBack r(" 2\n -3 2\n 1 0 0\n 2 -5 1\n 103 2\n 1 0 0\n 2 -5 1\n", 2);
  ASSERT_EQ(r.curves.table.size(), 2u);
  EXPECT_EQ(r.curves.table[0].FROM, -3);
  EXPECT_EQ(r.curves.table[1].TO, 103);
}

}  // namespace
}  // namespace lumbor::input
