// Runs with p-y curves generated from the soil layers: the soil report, the
// curve file and its read-back, stages that each generate their own curves,
// the families below soft clay, the number forms of the curve file, the stop
// on rock without strength and a curve file that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/run.h"
#include "engine/run_fixture.h"

namespace lumbor::engine {
namespace {

using testing_support::RunDirectory;

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const std::string kWall =
    "0.0 10.0 1\n1 1 0 0\n'W'\n0 0 0 0 0 0 0 0\n0 0 0 1000 0 0 0 0 29.0E6 0 0 0\n0 0 0 0 0\n"
    "'N'\n0 0\n0\n0\n";

// One problem of a 10 ft wall (10 increments of 12 in) with the excavation at
// `HFREE` inches and layers given whole.
std::string problem(const std::string& title, int NSTAGE, double HFREE, const std::string& layers,
                    int KEND, const std::string& KEP_KPYOP_NPYU = "0 2 0") {
  return title + "\n1 0 1 1 0 " + KEP_KPYOP_NPYU + " " + std::to_string(NSTAGE) + " 0 0 0\n" +
         "10 12.0 10 0.001 0 12 120 30 0 0\n" + kWall + std::to_string(HFREE) +
         " 12 12 1000 1000 1 0 0 0\n0 0 0 0 0 0\n0\n" + layers + std::to_string(KEND) + "\n";
}

const std::string kSoftClay = "1 1 0\n1 240\n0.065 5 0 0.02 0 0\n0.065 8 0 0.02 0 0\n";

TEST(GeneratedCurves, EachStageGeneratesAndReadsBackItsOwnCurves) {
  RunDirectory dir;
  const std::string input = problem("STAGE ONE", 2, 60, kSoftClay, 1) +
                            problem("STAGE TWO", 2, 84, kSoftClay, 2);
  ASSERT_EQ(dir.run(input), 0);
  EXPECT_EQ(dir.end(), RunEnd::Finished) << dir.report();
  EXPECT_EQ(dir.console(), " READ SOIL DATA....\n 5\n READ SOIL DATA....\n 5\n");
  const std::string report = dir.report();
  EXPECT_EQ(count(report, "*        SOIL LAYERS AND STRENGTH DATA           *"), 2);
  EXPECT_EQ(count(report, "X AT THE SURFACE OF EXCAVATION SIDE     =       5.00 FT"), 1);
  EXPECT_EQ(count(report, "X AT THE SURFACE OF EXCAVATION SIDE     =       7.00 FT"), 1);
  EXPECT_EQ(count(report, "     AT THE EXCAVATION SIDE\n"), 10);
  EXPECT_EQ(count(report, "     AT THE BACKFILL SIDE\n"), 10);
  EXPECT_EQ(count(report, "END OF ANALYSIS"), 1);
  // Every stage writes its curves to the plot-data file; the second stage's
  // first curve lies 0.1 in below its excavation.
  EXPECT_EQ(count(dir.plot(), "\n 1 5\n"), 2);
  EXPECT_NE(dir.plot().find("\n      84.10    33\n"), std::string::npos);
  // The curve file holds the last stage's curves.
  const std::string file = dir.read("py.tmp");
  EXPECT_TRUE(file.starts_with(" 5\n 84.1 34\n    1  0.000E+00  0.000E+00\n")) << file;
}

// With retained-soil springs (KEP = 4) the user curves of a problem are not
// read, so none go to the curve file: it holds the generated curves alone and
// the plot-data count line shows their number.
TEST(GeneratedCurves, RetainedSoilSpringsWithUserCurvesCountedPassOnlyGeneratedCurves) {
  RunDirectory dir;
  ASSERT_EQ(dir.run(problem("SPRINGS", 0, 60, kSoftClay, 0, "4 2 2")), 0);
  EXPECT_EQ(dir.end(), RunEnd::Finished) << dir.report();
  EXPECT_TRUE(dir.console().ends_with(" READ SOIL DATA....\n 5\n")) << dir.console();
  EXPECT_NE(dir.plot().find("\n 1 5\n      60.10    33\n"), std::string::npos) << dir.plot();
  EXPECT_TRUE(dir.read("py.tmp").starts_with(" 5\n 60.1 34\n"));
  EXPECT_EQ(dir.report().find("INPUTTED  SOIL RESISTANCE"), std::string::npos);
}

TEST(GeneratedCurves, GeneratedEarthPressureAndGeneratedCurvesTogether) {
  RunDirectory dir;
  ASSERT_EQ(dir.run(problem("BOTH GENERATED", 0, 60, kSoftClay, 0, "2 2 0")), 0);
  EXPECT_EQ(dir.end(), RunEnd::Finished) << dir.report();
  EXPECT_NE(dir.report().find("SOIL LAYERS AND STRENGTH DATA"), std::string::npos);
  EXPECT_TRUE(dir.console().ends_with(" READ SOIL DATA....\n 5\n")) << dir.console();
}

TEST(GeneratedCurves, StiffClayBelowSoftClayGeneratesItsCurves) {
  RunDirectory dir;
  const std::string layers = "2 1 0\n1 96\n0.065 5 0 0.02 0 0\n0.065 5 0 0.02 0 0\n"
                             "3 240\n0.07 20 0 0.005 500 0\n0.07 20 0 0.005 500 0\n";
  ASSERT_EQ(dir.run(problem("STIFF CLAY BELOW", 0, 60, layers, 0)), 0);
  EXPECT_EQ(dir.end(), RunEnd::Finished) << dir.report();
  const std::string report = dir.report();
  EXPECT_EQ(count(report, "     AT THE EXCAVATION SIDE\n"), 10);
  // Both sides of the five stiff clay curves carry its property line.
  EXPECT_EQ(count(report, "          DEPTH BELOW GS     DIAM        C       CAVG    GAMMA AVG"
                          "     E50\n"),
            10);
  EXPECT_NE(report.find("END OF ANALYSIS"), std::string::npos);
}

TEST(GeneratedCurves, CurveFileFormsOfTheFamilies) {
  struct Case {
    const char* name;
    std::string layer;
    const char* first_point;  // I5, then twice the point's value
  } cases[] = {
      {"silt", "5 240\n0.07 2 30 0 100 0\n0.07 2 30 0 100 0\n",
       "    1   0.000E+00   0.000E+00\n"},  // 2X and E10.3
      {"sand", "4 240\n0.07 0 30 0 100 0\n0.07 0 30 0 100 0\n",
       "    1  0.000E+00  0.000E+00\n"},  // 1X and 1PE10.3
      // Weak rock has no point at y = 0: the first lies at 0.0005·krm·b = 3e-6 in,
      // on the initial line of Mir = (100 + 400·0.1/36)·1e4: p = 3.033.
      {"weak rock", "7 240\n0.08 1000 0 0.0005 1e4 50\n0.08 1000 0 0.0005 1e4 50\n",
       "    1   0.303E+01   0.300E-05\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunDirectory dir;
    ASSERT_EQ(dir.run(problem("ONE LAYER", 0, 60, "1 1 0\n" + c.layer, 0)), 0);
    EXPECT_EQ(dir.end(), RunEnd::Finished) << dir.report();
    const std::string file = dir.read("py.tmp");
    EXPECT_TRUE(file.starts_with(std::string(" 5\n 60.1 34\n") + c.first_point)) << file;
  }
}

TEST(GeneratedCurves, RockWithoutStrengthStops) {
  RunDirectory dir;
  const std::string layers = "2 1 0\n1 96\n0.065 5 0 0.02 0 0\n0.065 5 0 0.02 0 0\n"
                             "6 240\n0.08 0 0 0 0 0\n0.08 0 0 0 0 0\n";
  ASSERT_EQ(dir.run(problem("ROCK WITHOUT STRENGTH", 0, 60, layers, 0)), 2);
  EXPECT_EQ(dir.end(), RunEnd::Stopped);
  EXPECT_NE(dir.console().find("\n\n"
                               "       --------------------WARNING----------------------\n"
                               "       THE COHESIVE STRENGTH IS 0 FOR ROCK ACCORING TO THE INPUT\n"
                               "       DATA. PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.\n"),
            std::string::npos)
      << dir.console();
  // The soft clay curves above the rock were reported before the stop.
  EXPECT_EQ(count(dir.report(), "     AT THE BACKFILL SIDE\n"), 5);
  EXPECT_EQ(dir.report().find("END OF ANALYSIS"), std::string::npos);
}

// Soil that ends above the excavation gives no curve: the file holds none and
// the wall stands on its supports alone.
TEST(GeneratedCurves, NoLayerBelowTheExcavationGeneratesNoCurve) {
  RunDirectory dir;
  const std::string layers = "1 1 0\n1 48\n0.065 5 0 0.02 0 0\n0.065 5 0 0.02 0 0\n";
  ASSERT_EQ(dir.run(problem("SOIL ABOVE ONLY", 0, 60, layers, 0)), 0);
  EXPECT_EQ(dir.end(), RunEnd::Finished) << dir.report();
  EXPECT_EQ(dir.console(), " READ SOIL DATA....\n 0\n");
  EXPECT_NE(dir.report().find("     0 LAYER(S) OF SOIL\n"), std::string::npos);
  EXPECT_NE(dir.report().find("     P-Y CURVES DATA\n\n" + std::string(20, ' ') + "\n"),
            std::string::npos)
      << dir.report();
  EXPECT_EQ(dir.read("py.tmp"), " 0\n");
}

TEST(GeneratedCurves, CurveFileThatCannotBeWrittenIsNamed) {
  RunDirectory dir;
  std::filesystem::create_directories(dir.path() / "py.tmp");
  ASSERT_EQ(dir.run(problem("NO CURVE FILE", 0, 60, kSoftClay, 0)), 0);
  EXPECT_EQ(dir.end(), RunEnd::InputError);
  EXPECT_NE(dir.report().find("P-Y CURVE FILE"), std::string::npos) << dir.report();
  EXPECT_NE(dir.report().find("py.tmp"), std::string::npos);
}

}  // namespace
}  // namespace lumbor::engine
