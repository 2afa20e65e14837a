// Malformed input as a user would write it, one case per kind of fault, run
// through the command-line host: each ends with exit code 2, its message and
// the line that says where in the report (and on the console), and the report
// closes right after them with "END OF ANALYSIS".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;

// A 10 ft steel wall (E = 29e6 psi, I = 500 in^4) of 10 increments on one
// linear user p-y curve; the pieces a case changes are named:
//   line  1 title            line  8 properties of the cross section
//   line  2 control record 1 line 11 level count of the section's tables
//   line  3 control record 2 line 12 NLOAD, then the load rows
//   line  4 wall section(s)  then NREST, tie backs, the curve and KEND
std::string wall_input(std::map<std::string, std::string> piece) {
  const auto get = [&piece](const std::string& key, const std::string& fallback) {
    return piece.count(key) ? piece[key] : fallback;
  };
  return "T\n" + get("record 1", "1 0 1 1 0 0 1 1 0 0 0 0") + "\n" +
         get("record 2", "10 12.0 10.0 0.001 0 12 120 30 0 0") + "\n" +
         get("wall sections", "0.0 10.0 1") + "\n" +
         "1 1 0 0\n'W'\n0 0 0 0 0 0 0 0\n" +
         get("properties", "0 0 0 500 0 0 0 0 29.0E6 0 0 0") + "\n" +
         "0 0 0 0 0\n'N'\n0 0\n" + get("loads", "0") + "\n" + "0\n" +
         get("curve", "5 2 1.0 1.0") + "\n-10 5000\n10 -5000\n0\n";
}

// Eleven problems of the finest grid and the most iterations, each ended by
// KEND = 9 so that another follows: ten of them are as much work as one run takes.
std::string heavy_chain() {
  std::string text;
  for (int k = 1; k <= 11; ++k) {
    text += "HEAVY\n1 0 0 0 0 0 3 0 0 0 0 0\n5000 0.1 10.0 0.001 0 12 500 999 0 0\n9\n";
  }
  return text;
}

// A 40 ft anchored sheet-pile wall, sand over soft clay with water behind it
// at 12 ft, earth pressure and p-y curves generated, with the piece `from`
// replaced by `to`:
//   line 15 wall and water record   line 19 layer 1 (sand), 20 and 21 its values
//   line 18 layer count             line 22 layer 2 (soft clay), 23 and 24 its values
std::string layered_input(
    std::initializer_list<std::pair<std::string, std::string>> replacements) {
  std::string text =
      "T\n1 0 1 1 0 2 2 0 0 0 1 0\n80 6.0 50.0 0.001 240.0 12.0 480.0 100 0 0\n0.0 40.0 1\n"
      "1 1 6 0\n'PZ 35'\n0 0 22.6 14.7 0 0 0.5 0.5\n0 0 0 361.2 0 0 0 0 29.0E6 0 0 0\n"
      "0 0 0.0 0 0\n'PZ35'\n0 0\n0\n0\n5.0 1.0 29.0E6 30.0 15.0 8.0 40000.0\n"
      "240.0 12.0 12.0 144.0 240.0 1.0 1 0.0 0.0\n0 0 0 0 0 0\n0\n2 1 0\n"
      "4 216.0\n0.0694 0 32.0 0 90.0 0\n0.0694 0 32.0 0 90.0 0\n"
      "1 600.0\n0.0637 5.0 0 0.01 0 0\n0.0637 7.0 0 0.01 0 0\n0\n";
  for (const auto& [from, to] : replacements) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no piece " << from;
      continue;
    }
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string layered_input(const std::string& from, const std::string& to) {
  return layered_input({{from, to}});
}

struct MalformedCase {
  const char* name;
  std::string input;
  std::string message;  // the report's message line, without its five blanks
  std::string where;    // the line below it that says where; empty when the message does
};

constexpr const char* kSurchargeBeyondDoublePrecision =
    "ERROR -- THE PRESSURE OF THE SURCHARGES IS BEYOND DOUBLE PRECISION: A SURCHARGE LOAD IS NEAR "
    "THE LARGEST REAL";

const MalformedCase kCases[] = {
    {"OverflowingBendingStiffness",
     wall_input({{"properties", "0 0 0 1E300 0 0 0 0 1E300 0 0 0"}}),
     "ERROR -- CROSS SECTION 1 HAS A BENDING STIFFNESS E x I = 1.000E+300 x 1.000E+300 AT ITS "
     "TOP BEYOND WHAT DOUBLE PRECISION HOLDS",
     ""},
    {"ZeroBendingStiffness", wall_input({{"properties", "0 0 0 500 0 0 0 0 0 0 0 0"}}),
     "ERROR -- CROSS SECTION 1 HAS A YOUNG'S MODULUS OF 0.000E+00 AT ITS TOP: IT MUST BE ABOVE "
     "ZERO",
     ""},
    {"CurveAboveTheWall", wall_input({{"curve", "-5 2 1.0 1.0"}}),
     "ERROR -- P-Y CURVE 1 AT STATION -5 LIES OUTSIDE THE WALL, STATIONS -1 TO 11 AT LINE 14",
     ""},
    {"OverlappingWallSections",
     wall_input({{"record 1", "1 0 2 1 0 0 1 1 0 0 0 0"}, {"wall sections", "0 6 1\n5 10 1"}}),
     "ERROR -- WALL SECTIONS 1 AND 2 OVERLAP OR ARE OUT OF ORDER AT LINE 5", ""},
    {"TwentyOneTieBacks", wall_input({{"record 1", "1 0 1 1 0 0 1 1 0 0 21 0"}}),
     "TOO MUCH DATA FOR AVAILABLE STORAGE",
     "21 TIE BACKS GIVEN (NTIE OF CONTROL RECORD 1 AT LINE 2), STORAGE HOLDS 20"},
    {"LoadRowOutOfOrder", wall_input({{"loads", "1\n1 8 3 100 0 0"}}),
     "ERROR STOP -- STATIONS NOT IN ORDER",
     "LOAD ROW 1: SEGMENT FROM STATION 8 TO STATION 3 AT LINE 13"},
    {"IncrementsBeyondThePrintableAndAccurate",
     wall_input({{"record 2", "10000 0.012 10.0 0.001 0 12 120 30 0 0"}}),
     "ERROR -- NUMBER OF INCREMENTS 10000 IS OUTSIDE 1 TO 5000 AT LINE 3",
     "FINER GRIDS LOSE THE ACCURACY OF THE SOLUTION IN DOUBLE PRECISION; USE A LONGER "
     "INCREMENT"},
    {"SoilLayerWithoutThickness", layered_input("1 600.0", "1 216.0"),
     "ERROR -- SOIL LAYER 2 HAS NO THICKNESS: ITS BOTTOM MUST LIE BELOW THE BOTTOM OF LAYER 1 "
     "AT LINE 22",
     ""},
    {"NegativeUnitWeight", layered_input("0.0637 7.0", "-0.0637 7.0"),
     "ERROR -- THE UNIT WEIGHT AT THE BOTTOM OF SOIL LAYER 2 MUST NOT BE NEGATIVE AT LINE 24", ""},
    {"FrictionAngleOfNinetyDegrees",
     layered_input("0.0694 0 32.0 0 90.0 0\n", "0.0694 0 90.0 0 90.0 0\n"),
     "ERROR -- THE FRICTION ANGLE AT THE TOP OF SOIL LAYER 1 MUST BE AT LEAST 0 AND BELOW 90 "
     "DEGREES AT LINE 20",
     ""},
    // The clay layer is cut two increments below the tip: its E50 there lies
    // between two values of opposite signs whose difference passes the largest real.
    {"StrengthDataApartBeyondTheLargestReal",
     layered_input("0.0637 5.0 0 0.01 0 0\n0.0637 7.0 0 0.01 0 0",
                   "0.0637 5.0 0 -1.7976931348623157e308 0 0\n"
                   "0.0637 7.0 0 1.7976931348623157e308 0 0"),
     "ERROR -- SOIL LAYER 2: ITS STRENGTH DATA BETWEEN TOP AND BOTTOM ARE BEYOND DOUBLE "
     "PRECISION",
     ""},
    // An optional earth coefficient of 1E308 over a top without unit weight:
    // the layer's triangle of pressure is infinity times zero.
    {"OptionalEarthCoefficientNearTheLargestReal",
     layered_input("4 216.0\n0.0694 0 32.0 0 90.0 0\n", "4 216.0\n0 0 32.0 0 90.0 1e308\n"),
     "ERROR -- THE ACTIVE EARTH PRESSURE OF WORKING LAYER 1 IS BEYOND DOUBLE PRECISION: A UNIT "
     "WEIGHT, STRENGTH OR OPTIONAL EARTH COEFFICIENT OF ITS SOIL IS FAR TOO LARGE",
     ""},
    {"ExcavationAboveTheWall", layered_input("240.0 12.0 12.0 144.0", "-12.0 12.0 12.0 144.0"),
     "ERROR -- THE EXCAVATION DEPTH HFREE = -1.20000E+01 LIES ABOVE THE TOP OF THE WALL", ""},
    {"WaterTableAboveTheWall", layered_input("240.0 12.0 12.0 144.0", "240.0 12.0 12.0 -12.0"),
     "ERROR -- THE DEPTH TO THE WATER TABLE AT BACKFILL DWTB = -1.20000E+01 LIES ABOVE THE TOP "
     "OF THE WALL",
     ""},
    // A denormal width passes the check for a width above 0, but the depth over
    // it overflows: the first sand curve, 0.1 in below the excavation at 20 ft
    // (the sand taken down to 23 ft, so that it reaches below the excavation).
    {"WidthForSoilResistanceFarTooSmall",
     layered_input("240.0 12.0 12.0 144.0 240.0 1.0 1 0.0 0.0\n0 0 0 0 0 0\n0\n2 1 0\n4 216.0",
                   "240.0 12.0 12.01e-320 144.0 240.0 1.0 1 0.0 0.0\n0 0 0 0 0 0\n0\n2 1 0\n"
                   "4 276.0"),
     "ERROR -- SOIL LAYER 1 (SAND): ITS P-Y CURVE AT X = 2.0008E+01 FT, EXCAVATION SIDE, CANNOT "
     "BE COMPUTED IN DOUBLE PRECISION: THE WIDTH FOR SOIL RESISTANCE, WP = 1.2010-319, IS FAR TOO "
     "SMALL OR A VALUE OF THE LAYER FAR TOO LARGE",
     ""},
    // A point load of 1.7E308 at 5 ft behind the wall: its pressure passes the
    // largest real at the first depths below the surface.
    {"SurchargeNearTheLargestRealOnGeneratedPressure",
     layered_input("0 0 0 0 0 0\n0\n", "0 0 0 0 0 0\n1\n1 1.7e308 60.0 48.0 0.0 1.0\n"),
     kSurchargeBeyondDoublePrecision, ""},
    // A strip load of 1.7E308 psi, 4 ft wide, 5 ft behind a wall on a specified
    // pressure: its pressure times the wall width of 1 ft passes the largest real.
    {"SurchargeNearTheLargestRealOnSpecifiedPressure",
     layered_input({{"1 0 1 1 0 2 2", "1 0 1 1 0 1 2"},
                    {"40000.0\n", "40000.0\n2\n0.0 0.0\n40.0 4000.0\n"},
                    {"0 0 0 0 0 0\n0\n", "0 0 0 0 0 0\n1\n3 1.7e308 60.0 48.0 0.0 1.0\n"}}),
     kSurchargeBeyondDoublePrecision, ""},
    // A pressure of 1.7E308 psf on the 6 in increments passes the largest real
    // as their load.
    {"SpecifiedPressureNearTheLargestReal",
     layered_input({{"1 0 1 1 0 2 2", "1 0 1 1 0 1 2"},
                    {"40000.0\n", "40000.0\n2\n0.0 0.0\n40.0 1.7e308\n"}}),
     "ERROR -- SPECIFIED EARTH PRESSURE ROW 2: ITS PRESSURE TIMES THE INCREMENT LENGTH IS BEYOND "
     "DOUBLE PRECISION AT LINE 17",
     ""},
    {"UniformSurchargeNearTheLargestReal",
     layered_input("0 0 0 0 0 0\n0\n", "-1.7e308 0 0 0 0 0\n0\n"),
     "ERROR -- THE EARTH PRESSURE OF WORKING LAYER 1 IS BEYOND DOUBLE PRECISION: THE UNIFORM "
     "SURCHARGE OR A UNIT WEIGHT, STRENGTH OR EARTH COEFFICIENT OF ITS SOIL IS FAR TOO LARGE",
     ""},
    {"ChainOfHeavyProblems", heavy_chain(),
     "ERROR -- THE PROBLEMS OF THIS INPUT FILE TOGETHER ASK FOR TOO MUCH WORK",
     // 11 x 5001 stations x 999 iterations
     "WITH PROBLEM 11 THEY ASK FOR 54955989 STATION SOLVES (INCREMENTS + 1 TIMES MAXIMUM "
     "ITERATIONS), AT MOST 50000000 IN ONE RUN (CONTROL RECORD 2 AT LINE 43)"},
};

class MalformedInput : public ::testing::TestWithParam<MalformedCase> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumbor-malformed-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

TEST_P(MalformedInput, EndsWithItsMessageAndWhereThenTheClosingLine) {
  const MalformedCase& c = GetParam();
  const fs::path job = dir_ / "job.dat";
  std::ofstream(job, std::ios::binary) << c.input;
  const std::string job_name = job.string();
  const char* argv[] = {"lumbor", job_name.c_str()};
  std::ostringstream out, err;
  EXPECT_EQ(run_host(2, argv, out, err), kExitInputError);

  std::ifstream in(dir_ / "job.out", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string report = text.str();
  const std::string block =
      "\n\n     " + c.message + "\n" + (c.where.empty() ? "" : "     " + c.where + "\n");
  const std::size_t at = report.find(block);
  ASSERT_NE(at, std::string::npos) << report.substr(report.size() > 3000 ? report.size() - 3000 : 0);
  // Nothing but empty lines between the message and the closing line, which ends the report.
  const std::string closing = "     END OF ANALYSIS" + std::string(29, ' ') + "\n";
  ASSERT_TRUE(report.ends_with(closing)) << report.substr(at);
  const std::string between =
      report.substr(at + block.size(), report.size() - closing.size() - at - block.size());
  EXPECT_EQ(between.find_first_not_of('\n'), std::string::npos) << between;

  const std::string console = err.str();
  EXPECT_NE(console.find(c.message), std::string::npos) << console;
  if (!c.where.empty()) {
    EXPECT_NE(console.find(c.where), std::string::npos) << console;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, MalformedInput, ::testing::ValuesIn(kCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace lumbor::host
