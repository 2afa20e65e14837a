// Walls whose geometry nothing can hold, or whose tables disagree: the first
// are refused, the others analysed as given with a warning after the echo, in
// the record's messages, and with the same numbers as the wall without the
// disagreement.
#include "engine/geometry_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run_fixture.h"

namespace lumbor::engine {
namespace {

using testing_support::RunDirectory;

// The bundled 30 ft PZ 27 cantilever in sand with generated p-y curves: 60
// increments of 6 in, excavation 15 ft (180 in), sand down to 40 ft.
const std::string kWall =
    "CANTILEVER SHEET-PILE WALL IN SAND\n"
    "1 0 1 1 0 0 2 0 0 0 0 0\n"
    "60 6.0 50.0 0.001 180.0 12.0 360.0 100 0 0\n"
    "0.0 30.0 1\n"
    "1 1 6 0\n"
    "'PZ 27 SHEET PILING'\n"
    "0 0 18.0 12.0 0 0 0.375 0.375\n"
    "0 0 0 184.2 0 0 0 0 29.0E6 0 0 0\n"
    "0 0 0.0 0 0\n"
    "'PZ27'\n"
    "0 0\n"
    "3\n"
    "2 0 0 0.0 0 0\n"
    "2 0 30 300.0 0 0\n"
    "1 0 60 300.0 0 0\n"
    "0\n"
    "180.0 12.0 12.0 1000.0 1000.0 1.0 0 0.0 0.0\n"
    "0 0 0 0 0 0\n"
    "0\n"
    "1 1 0\n"
    "4 480.0\n"
    "0.0694 0 32.0 0 90.0 0\n"
    "0.0694 0 32.0 0 90.0 0\n"
    "0\n";

std::string with(std::string text, const std::string& line, const std::string& by) {
  const std::size_t at = text.find(line);
  if (at == std::string::npos) ADD_FAILURE() << "no line " << line;
  return text.replace(at, line.size(), by);
}

std::vector<std::string> warnings_of(const ProblemRecord& p) {
  std::vector<std::string> out;
  for (const ResultMessage& m : p.messages) {
    if (m.kind == ResultMessage::Kind::Warning) out.push_back(m.text);
  }
  return out;
}

// Excavations at and below the tip of a wall that nothing else holds.
TEST(UnheldWall, AnExcavationAtOrBelowTheTipIsRefusedNamingBothDepths) {
  struct Case {
    const char* name;
    std::string HFREE;  // inches
    std::string feet;   // as the message shows it
  };
  const Case cases[] = {{"NoEmbedment", "360.0", "30.000"}, {"BelowTheTip", "400.0", "33.333"}};
  for (const Case& c : cases) {
    RunDirectory dir;
    dir.run(with(kWall, "180.0 12.0 12.0 1000.0", c.HFREE + " 12.0 12.0 1000.0"));
    EXPECT_EQ(dir.end(), RunEnd::InputError) << c.name;
    const std::string expected =
        "\n\n     ERROR -- THE EXCAVATION LEVEL AT " + c.feet +
        " FT IS AT OR BELOW THE TIP OF THE WALL AT 30.000 FT\n"
        "     NO SOIL IN FRONT OF THE WALL, AND NO RESTRAINT, TIE BACK, SPECIFIED DEFLECTION OR "
        "P-Y CURVE HOLDS IT\n";
    EXPECT_NE(dir.report().find(expected), std::string::npos) << c.name << "\n" << dir.report();
    EXPECT_NE(dir.report().find("END OF ANALYSIS"), std::string::npos) << c.name;
  }
}

// With a restraint the same wall is a beam on it, and nothing below the
// excavation holds its tip: no curve is generated.
TEST(UnheldWall, ARestrainedWallWithoutEmbedmentIsAnalysedWithoutSoil) {
  std::string text = with(kWall, "180.0 12.0 12.0 1000.0", "360.0 12.0 12.0 1000.0");
  // Springs of 1E6 lb/in at the top and at 20 ft: a beam on two supports.
  text = with(text, "1 0 60 300.0 0 0\n0\n", "1 0 60 300.0 0 0\n2\n0 0 1 1.0E6 0\n40 40 1 1.0E6 0\n");
  RunDirectory dir;
  dir.run(text);
  ASSERT_EQ(dir.end(), RunEnd::Finished) << dir.report();
  const ProblemRecord& p = dir.record().problems.at(0);
  for (const common::PyCurve& curve : p.curves) {
    EXPECT_GT(curve.FROM, p.N) << "a curve holds station " << curve.FROM << " of the wall";
  }
  ASSERT_TRUE(p.valid()) << dir.report();
  // Nothing holds the tip: it moves (the cantilever below 20 ft bends away).
  EXPECT_NE(p.stations.back().w, 0.0);
}

struct InconsistencyCase {
  const char* name;
  std::string line, by;  // the change to the wall
  std::string warning;   // the first line of the warning, without its indent
  bool same_numbers;     // the station table stays that of the wall without it
};

class Inconsistency : public ::testing::TestWithParam<InconsistencyCase> {};

TEST_P(Inconsistency, IsWarnedAfterTheEchoAndAnalysedAsGiven) {
  const InconsistencyCase& c = GetParam();
  RunDirectory plain_dir, dir;
  plain_dir.run(kWall);
  dir.run(with(kWall, c.line, c.by));
  ASSERT_EQ(dir.end(), RunEnd::Finished) << dir.report();
  const ProblemRecord& plain = plain_dir.record().problems.at(0);
  const ProblemRecord& p = dir.record().problems.at(0);
  EXPECT_TRUE(warnings_of(plain).empty());
  const std::vector<std::string> warnings = warnings_of(p);
  ASSERT_EQ(warnings.size(), 1u) << dir.report();
  EXPECT_EQ(warnings[0].substr(0, warnings[0].find(": ")), c.warning);
  // In the report: after the echo, before the problem heading is repeated for
  // the iteration.
  const std::string report = dir.report();
  const std::size_t at = report.find("\n\n\n     " + c.warning + "\n");
  ASSERT_NE(at, std::string::npos) << report;
  EXPECT_LT(report.find("STIFFNESS AND LOAD DATA"), at);
  EXPECT_LT(at, report.find("NUMBER OF ITERATIONS :"));
  if (c.same_numbers) {
    EXPECT_EQ(p.stations, plain.stations);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Walls, Inconsistency,
    ::testing::Values(
        InconsistencyCase{"GridLongerThanTheWall", "60 6.0 50.0 0.001 180.0 12.0 360.0",
                          "60 6.0 50.0 0.001 180.0 12.0 300.0",
                          "WARNING -- THE GRID OF 60 INCREMENTS OF 6.000 IN ENDS AT 30.000 FT, THE "
                          "HEIGHT OF WALL IS 25.000 FT",
                          true},
        InconsistencyCase{"SectionsLeaveAGap", "0.0 30.0 1\n", "0.0 29.0 1\n",
                          "WARNING -- THE WALL SECTIONS DO NOT COVER 2 OF THE STATIONS 0 TO 60, "
                          "THE FIRST AT STATION 59",
                          true},
        InconsistencyCase{"LayersEndAboveTheTip", "4 480.0", "4 300.0",
                          "WARNING -- THE SOIL LAYERS END AT 25.000 FT, ABOVE THE TIP OF THE WALL "
                          "AT 30.000 FT",
                          false},
        InconsistencyCase{"TwoExcavations", "60 6.0 50.0 0.001 180.0", "60 6.0 50.0 0.001 150.0",
                          "WARNING -- THE EXCAVATION OF CONTROL RECORD 2 AT 12.500 FT DIFFERS FROM "
                          "THAT OF THE SOIL DATA AT 15.000 FT",
                          true},
        InconsistencyCase{"SoilTypeEight",
                          "4 480.0\n0.0694 0 32.0 0 90.0 0\n0.0694 0 32.0 0 90.0 0\n",
                          "8 480.0\n0.0694 5.0 0 0.01 0 0\n0.0694 7.0 0 0.01 0 0\n",
                          "WARNING -- SOIL LAYER 1 HAS THE SOIL TYPE 8, NONE OF THE TYPES 1 TO 7",
                          false}),
    [](const auto& test) { return std::string(test.param.name); });

// The checks on data as read, without a run: supports below the tip and a
// user curve where no section is.
TEST(GeometryWarnings, SupportsBelowTheTipAndCurvesOffTheSections) {
  common::Data data;
  data.control.NINC = 10;
  data.control.HINC = 1.0;
  data.control.HWALL = 10.0;
  data.control.IUNIT = 2;
  data.stations.N = 10;
  data.stations.h = 1.0;
  data.stations.length = 10.0;
  data.wall.sections.push_back({0.0, 8.0, 1});  // stations 0 .. 8
  common::TieBack tie_back;
  tie_back.station = 11;
  data.supports.tie_backs.push_back(tie_back);
  data.supports.restraints.push_back({2, 2, 1, 1.0, 0.0});
  data.supports.restraints.push_back({9, 12, 1, 1.0, 0.0});
  common::PyCurve curve;
  curve.FROM = curve.TO = 9;
  data.curves.table.push_back(curve);
  const std::vector<GeometryWarning> w =
      geometry_warnings(data, common::UnitSystem::of(2));
  std::vector<std::string> texts;
  for (const GeometryWarning& g : w) texts.push_back(g.text);
  EXPECT_EQ(texts,
            (std::vector<std::string>{
                "WARNING -- THE WALL SECTIONS DO NOT COVER 2 OF THE STATIONS 0 TO 10, THE FIRST "
                "AT STATION 9",
                "WARNING -- TIE BACK 1 AT STATION 11 IS BELOW THE TIP OF THE WALL AT STATION 10",
                "WARNING -- RESTRAINT ROW 2 REACHES STATION 12, BELOW THE TIP OF THE WALL AT "
                "STATION 10",
                "WARNING -- 1 P-Y CURVE(S) LIE WHERE NO WALL SECTION IS, THE FIRST AT STATION 9"}));
}

// An empty value in control record 2 keeps the previous problem's value: the
// long-term problem below leaves DEFTOL and MAXIT empty.
TEST(CarriedControlValues, EmptyFieldsOfControlRecord2KeepThePreviousProblems) {
  std::string first = kWall;
  first.replace(first.rfind("0\n"), 2, "9\n");
  const std::string second =
      with(kWall, "60 6.0 50.0 0.001 180.0 12.0 360.0 100 0 0", "60,6.0,50.0,,180.0,12.0,360.0,,0,0");
  RunDirectory dir;
  dir.run(first + second);
  ASSERT_EQ(dir.end(), RunEnd::Finished) << dir.report();
  const std::string report = dir.report();
  const std::string block =
      "      DEFLECTION CLOSURE TOLERANCE                       =  1.000E-03 IN\n"
      "      MAXIMUM NUMBER OF ITERATIONS                       =        100\n";
  const std::size_t long_term = report.find("Long Term :");
  ASSERT_NE(long_term, std::string::npos);
  EXPECT_NE(report.find(block, long_term), std::string::npos) << report.substr(long_term);
  ASSERT_EQ(dir.record().problems.size(), 2u);
  EXPECT_EQ(dir.record().problems[1].stations, dir.record().problems[0].stations);
}

}  // namespace
}  // namespace lumbor::engine
