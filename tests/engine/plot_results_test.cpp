// The results block of the plot-data file: the full block (count line, station
// lines, tie-back lines) and the short block of a problem without a solution.
#include "engine/plot_results.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace lumbor::engine {
namespace {

// Two stations in English units (h = 12 in) with values set by hand.
common::Data two_stations() {
  common::Data data;
  data.control.IUNIT = 1;
  data.solution.valid = true;
  data.solution.stations = {
      {0.0, 0.5, -0.25, 0.0, 100.0, 100.0, 3e9, -2.0},
      {12.0, 0.25, -0.125, 1200.0, -100.0, 0.0, 3e9, 0.0},
  };
  return data;
}

std::string block(const common::Data& data, int block_count, int& last_full_rows) {
  std::ostringstream os;
  write_results_block(os, data, block_count, last_full_rows);
  return os.str();
}

TEST(ResultsBlock, FullBlockWithoutTieBacks) {
  // X in inches (not feet), then deflection, moment, shear, net force, EI and
  // soil reaction; the slope is not written.
  int rows = 0;
  EXPECT_EQ(block(two_stations(), 1, rows),
            " 1 2 1\n"
            "    0.0000E+00    5.0000E-01    0.0000E+00    1.0000E+02    1.0000E+02"
            "    3.0000E+09   -2.0000E+00\n"
            "    1.2000E+01    2.5000E-01    1.2000E+03   -1.0000E+02    0.0000E+00"
            "    3.0000E+09    0.0000E+00\n"
            " 0\n");
  EXPECT_EQ(rows, 2);
}

TEST(ResultsBlock, FullBlockWithTieBacks) {
  common::Data data = two_stations();
  data.control.IUNIT = 2;
  common::TieBack tb;
  tb.XTB = 1.5;
  tb.ATB = 1e-3;
  tb.ANGTB = 15.0;
  tb.STB = 2.5;
  tb.PTB = 200.0;
  tb.station = 1;
  data.supports.tie_backs = {tb, tb};
  data.supports.tie_backs[1].station = 12;
  const common::TieBackResult forces{1, 1.5, -80.0, -82.5, -206.25};
  data.solution.tie_backs = {forces, forces};
  data.solution.tie_backs[1].station = 12;
  int rows = 7;
  const std::string tie_back_values =
      "     1.500E+00       2.5000E+00       1.0000E-03       1.5000E+01      -8.0000E+01"
      "      -8.2500E+01      -2.0625E+02       2.0000E+02\n";
  EXPECT_EQ(block(data, 2, rows),
            " 2 2 2\n"
            "    0.0000E+00    5.0000E-01    0.0000E+00    1.0000E+02    1.0000E+02"
            "    3.0000E+09   -2.0000E+00\n"
            "    1.2000E+01    2.5000E-01    1.2000E+03   -1.0000E+02    0.0000E+00"
            "    3.0000E+09    0.0000E+00\n"
            " 2\n"
            "     1      1" +
                tie_back_values + "     2     12" + tie_back_values);
  EXPECT_EQ(rows, 2);
}

TEST(ResultsBlock, ShortBlockCarriesTheRowsOfTheLastFullBlock) {
  struct Case {
    std::string name;
    int last_full_rows;
    int iunit;
    std::string expected;
  };
  const Case cases[] = {
      {"AfterAFullBlock", 41, 1, " 0 41 1\n"},
      {"NoFullBlockYet", 0, 2, " 0 0 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common::Data data = two_stations();
    data.solution.valid = false;
    data.control.IUNIT = c.iunit;
    int rows = c.last_full_rows;
    EXPECT_EQ(block(data, 3, rows), c.expected);
    EXPECT_EQ(rows, c.last_full_rows);
  }
}

}  // namespace
}  // namespace lumbor::engine
