// Soil data that the generation stops on or gets through, one row per fault
// class, each run whole: a fault its method prescribes a stop for ends with
// that stop; a fault it can use finishes without a NaN or an infinity in the
// report or the plot data. (Soil data refused with a message are rows of the
// malformed-input table, tests/host/malformed_input_test.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "engine/run_fixture.h"

namespace lumbor::engine {
namespace {

using testing_support::RunDirectory;

// A 40 ft anchored sheet-pile wall: medium dense sand over soft clay, water
// behind it at 12 ft, earth pressure and p-y curves generated (lines 24 to 30
// hold the layers).
const std::string kLayeredWall =
    "ANCHORED SHEET-PILE WALL 40 FT: SAND OVER SOFT CLAY\n"
    "1 0 1 1 0 2 2 0 0 0 1 0\n"
    "80 6.0 50.0 0.001 240.0 12.0 480.0 100 0 0\n"
    "0.0 40.0 1\n"
    "1 1 6 0\n"
    "'PZ 35 SHEET PILING'\n"
    "0 0 22.6 14.7 0 0 0.5 0.5\n"
    "0 0 0 361.2 0 0 0 0 29.0E6 0 0 0\n"
    "0 0 0.0 0 0\n"
    "'PZ35'\n"
    "0 0\n"
    "0\n"
    "0\n"
    "5.0 1.0 29.0E6 30.0 15.0 8.0 40000.0\n"
    "240.0 12.0 12.0 144.0 240.0 1.0 1 0.0 0.0\n"
    "0 0 0 0 0 0\n"
    "0\n"
    "2 1 0\n"
    "4 216.0\n"
    "0.0694 0 32.0 0 90.0 0\n"
    "0.0694 0 32.0 0 90.0 0\n"
    "1 600.0\n"
    "0.0637 5.0 0 0.01 0 0\n"
    "0.0637 7.0 0 0.01 0 0\n"
    "0\n";

std::string replaced(std::string text, const std::string& line, const std::string& by) {
  const std::size_t at = text.find(line);
  if (at == std::string::npos) ADD_FAILURE() << "no line " << line;
  return text.replace(at, line.size(), by);
}
std::string replaced(const std::string& line, const std::string& by) {
  return replaced(kLayeredWall, line, by);
}

// Twenty sand layers, the first reaching from the top past both the water
// table (12 ft) and the excavation (20 ft): it is cut twice, and the working
// table would need 22 rows.
std::string twenty_layers_cut_twice() {
  std::string layers = "20 1 0\n";
  for (int i = 0; i < 20; ++i) {
    layers += "4 " + std::to_string(300 + 10 * i) + ".0\n";
    layers += "0.0694 0 32.0 0 90.0 0\n0.0694 0 32.0 0 90.0 0\n";
  }
  std::string text = kLayeredWall;
  const std::size_t from = text.find("2 1 0\n");
  const std::size_t to = text.rfind("0\n");
  return text.replace(from, to - from, layers);
}

struct FaultCase {
  const char* name;
  std::string input;
  RunEnd end;
  std::string said;  // what the console shows of a stop
};

class SoilFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SoilFault, EndsTheRunAsItsMethodSays) {
  const FaultCase& c = GetParam();
  RunDirectory dir;
  dir.run(c.input);
  EXPECT_EQ(dir.end(), c.end);
  if (c.end == RunEnd::Stopped) {
    EXPECT_NE(dir.console().find(c.said), std::string::npos) << dir.console();
  }
  if (c.end == RunEnd::Finished) {
    for (const char* word : {"NaN", "Inf"}) {
      EXPECT_EQ(dir.report().find(word), std::string::npos) << word;
      EXPECT_EQ(dir.plot().find(word), std::string::npos) << word;
      EXPECT_EQ(dir.log().find(word), std::string::npos) << word;
    }
    for (const char* word : {"nan", "inf"}) {
      EXPECT_EQ(dir.plot().find(word), std::string::npos) << word;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, SoilFault,
    ::testing::Values(
        // Rock divides by its compressive strength: without one the method stops.
        FaultCase{"RockWithoutStrength",
                  replaced("1 600.0\n0.0637 5.0 0 0.01 0 0\n0.0637 7.0 0 0.01 0 0\n",
                           "6 600.0\n0.0637 0 0 0.01 100 0\n0.0637 0 0 0.01 100 0\n"),
                  RunEnd::Stopped, "THE COHESIVE STRENGTH IS 0 FOR ROCK"},
        // Soft clay's bearing factor holds the strength in a denominator; without
        // strength the clay resists nothing and the run finishes.
        FaultCase{"SoftClayWithoutStrength",
                  replaced("0.0637 5.0 0 0.01 0 0\n0.0637 7.0 0 0.01 0 0\n",
                           "0.0637 0 0 0.01 0 0\n0.0637 0 0 0.01 0 0\n"),
                  RunEnd::Finished, ""},
        // Widths so small (denormal) that they only just lie above zero. The
        // earth pressure times a vanishing width vanishes; soft clay under a
        // vanishing width resists next to nothing; both widths vanishing make
        // a continuous wall whose curves take the reference width. Each run
        // finishes with finite numbers. (Where the depth over the width
        // overflows a curve, as in sand, the run is refused: a row of the
        // malformed-input table.)
        FaultCase{"EarthPressureWidthFarTooSmall",
                  replaced("240.0 12.0 12.0 144.0", "240.0 12.01e-320 12.0 144.0"),
                  RunEnd::Finished, ""},
        FaultCase{"EarthPressureSpringsOnAWidthFarTooSmall",
                  replaced(replaced(kLayeredWall, "1 0 1 1 0 2 2", "1 0 1 1 0 4 2"),
                           "240.0 12.0 12.0 144.0", "240.0 12.01e-320 12.0 144.0"),
                  RunEnd::Finished, ""},
        FaultCase{"SoftClayUnderAWidthFarTooSmall",
                  replaced("240.0 12.0 12.0 144.0", "240.0 12.0 12.01e-320 144.0"),
                  RunEnd::Finished, ""},
        FaultCase{"BothWidthsFarTooSmall",
                  replaced("240.0 12.0 12.0 144.0", "240.0 12.01e-320 12.01e-320 144.0"),
                  RunEnd::Finished, ""},
        FaultCase{"TwentyLayersCutTwice", twenty_layers_cut_twice(), RunEnd::Stopped, "STOP 2"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace lumbor::engine
