// Tie backs: station, angle, spring and prestress per wall width in both unit
// systems, worked out by hand from one tendon's axial stiffness and the number
// of tendons per wall width; the refused tie backs; the "TIE BACK DATA" echo.
#include "wall/tie_backs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"

namespace lumbor::wall {
namespace {

using common::TieBack;

constexpr double kRel = 1e-12;
// 3.1416 held in single precision, widened.
constexpr double kPiSingle = 3.1415998935699463;

TieBack tie_back(double xtb, double atb, double etb, double ltb, double angtb, double stb,
                 double ptb) {
  TieBack tb;
  tb.XTB = xtb;
  tb.ATB = atb;
  tb.ETB = etb;
  tb.LTB = ltb;
  tb.ANGTB = angtb;
  tb.STB = stb;
  tb.PTB = ptb;
  return tb;
}

struct DeriveCase {
  std::string name;
  TieBack input;
  int iunit;
  double h, wstrip;
  int station;
  double spring, load;  // expected, per wall width
};

// English: a tendon of 1.5 in2 at 29e6 psi over 20 ft = 240 in has an axial
// stiffness of 1.5 * 29e6 / 240 = 181250 lb/in; at 8 ft = 96 in spacing a 12 in
// strip carries one eighth of a tendon: 22656.25 lb/in and -80000/8 = -10000 lb.
const double kCos30 = std::cos(30.0 * kPiSingle / 180.0);

const DeriveCase kDeriveCases[] = {
    {"EnglishOneEighth", tie_back(10.0, 1.5, 29e6, 20.0, 0.0, 8.0, 80000.0), 1, 12.0, 12.0, 10,
     22656.25, -10000.0},
    {"EnglishAtTenPointFourFeet", tie_back(10.4, 1.5, 29e6, 20.0, 0.0, 8.0, 80000.0), 1, 12.0, 12.0,
     10, 22656.25, -10000.0},
    {"EnglishInclinedThirtyDegrees", tie_back(10.0, 1.5, 29e6, 20.0, 30.0, 8.0, 80000.0), 1, 12.0,
     12.0, 10, 22656.25 * kCos30, -10000.0 * kCos30},
    {"EnglishHalfIncrements", tie_back(10.0, 1.5, 29e6, 20.0, 0.0, 8.0, 80000.0), 1, 6.0, 96.0, 20,
     181250.0, -80000.0},
    // SI, horizontal, spacing equal to the strip: S = A E / L, Q = -P.
    {"SiSpacingEqualsStrip", tie_back(2.5, 0.001, 2e8, 10.0, 0.0, 2.5, 300.0), 2, 0.5, 2.5, 5,
     20000.0, -300.0},
    {"SiTwoMetreSpacingOnOneMetreStrip", tie_back(3.0, 0.001, 2e8, 10.0, 0.0, 2.0, 300.0), 2, 0.5,
     1.0, 6, 10000.0, -150.0},
};

class DeriveTest : public testing::TestWithParam<DeriveCase> {};

TEST_P(DeriveTest, StationSpringAndPrestress) {
  const DeriveCase& c = GetParam();
  const TieBack tb = derive_tie_back(c.input, 1, common::UnitSystem::of(c.iunit), c.h, c.wstrip);
  EXPECT_EQ(tb.station, c.station);
  EXPECT_DOUBLE_EQ(tb.theta, c.input.ANGTB * kPiSingle / 180.0);
  EXPECT_NEAR(tb.spring, c.spring, kRel * std::abs(c.spring));
  EXPECT_NEAR(tb.load, c.load, kRel * std::abs(c.load));
  // The input values travel with the derived ones.
  EXPECT_EQ(tb.XTB, c.input.XTB);
  EXPECT_EQ(tb.PTB, c.input.PTB);
}

INSTANTIATE_TEST_SUITE_P(TieBacks, DeriveTest, testing::ValuesIn(kDeriveCases),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(TieBackAngle, SinglePrecisionPiIsCloseToTheTrueAngle) {
  const TieBack tb = derive_tie_back(tie_back(10.0, 1.0, 1.0, 1.0, 30.0, 1.0, 1.0), 1,
                                     common::UnitSystem::of(2), 1.0, 1.0);
  // 30 (3.1416 - pi) / 180 = 1.2e-6 rad apart.
  EXPECT_NEAR(tb.theta, std::acos(-1.0) / 6.0, 2e-6);
  EXPECT_NE(tb.theta, std::acos(-1.0) / 6.0);
}

struct RefusedCase {
  std::string name;
  double ltb, angtb, stb;
  const char* fault;  // the one condition the message names
  double atb = 1.5, ptb = 1000.0;
};

constexpr const char* kLength = "ITS UNBONDED LENGTH MUST BE ABOVE ZERO";
constexpr const char* kSpacing = "ITS ANCHOR SPACING MUST BE ABOVE ZERO";
constexpr const char* kAngle = "ITS HORIZONTAL ANGLE MUST LIE BETWEEN -90 AND 90 DEGREES";
constexpr const char* kSpring = "ITS SPRING STIFFNESS PER WALL WIDTH IS BEYOND DOUBLE PRECISION";
constexpr const char* kPrestress = "ITS PRESTRESS LOAD PER WALL WIDTH IS BEYOND DOUBLE PRECISION";

const RefusedCase kRefusedCases[] = {
    {"ZeroUnbondedLength", 0.0, 0.0, 8.0, kLength},
    {"NegativeUnbondedLength", -5.0, 0.0, 8.0, kLength},
    {"ZeroSpacing", 20.0, 0.0, 0.0, kSpacing},
    {"NegativeSpacing", 20.0, 0.0, -8.0, kSpacing},
    {"VerticalDown", 20.0, 90.0, 8.0, kAngle},
    {"VerticalUp", 20.0, -90.0, 8.0, kAngle},
    {"BeyondVertical", 20.0, 120.0, 8.0, kAngle},
    // 1E301 in2 x 29E6 psi passes the largest real; so does the stiffness over a
    // denormal length; 1E308 lb over anchors 0.01 ft apart, per 12 in of wall.
    {"AreaTimesModulusBeyondTheLargestReal", 20.0, 0.0, 8.0, kSpring, 1e301},
    {"UnbondedLengthNextToZero", 1e-320, 0.0, 8.0, kSpring},
    {"PrestressPerWidthBeyondTheLargestReal", 20.0, 0.0, 0.01, kPrestress, 1.5, 1e308},
};

// Without a reference width the force per tie back (force per width x STB/WSTRIP)
// would be 0/0.
TEST(TieBackWidth, ZeroOrNegativeStripIsRefused) {
  for (double wstrip : {0.0, -12.0}) {
    try {
      derive_tie_back(tie_back(10.0, 1.5, 29e6, 20.0, 0.0, 8.0, 80000.0), 2,
                      common::UnitSystem::of(1), 12.0, wstrip);
      FAIL() << "WSTRIP " << wstrip << " accepted";
    } catch (const common::InputError& e) {
      EXPECT_STREQ(
          e.what(),
          "ERROR -- TIE BACK 2: THE WALL WIDTH WSTRIP OF CONTROL RECORD 2 MUST BE ABOVE ZERO");
    }
  }
}

class RefusedTieBackTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTieBackTest, NamesTheTieBack) {
  const RefusedCase& c = GetParam();
  try {
    derive_tie_back(tie_back(10.0, c.atb, 29e6, c.ltb, c.angtb, c.stb, c.ptb), 2,
                    common::UnitSystem::of(1), 12.0, 12.0, 17);
    FAIL() << "no error";
  } catch (const common::InputError& e) {
    EXPECT_EQ(e.what(), std::string("ERROR -- TIE BACK 2: ") + c.fault + " AT LINE 17");
  }
}

INSTANTIATE_TEST_SUITE_P(TieBacks, RefusedTieBackTest, testing::ValuesIn(kRefusedCases),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(TieBackAngle, SteepButNotVerticalIsAccepted) {
  const TieBack tb = derive_tie_back(tie_back(10.0, 1.5, 29e6, 20.0, 89.9, 8.0, 1000.0), 1,
                                     common::UnitSystem::of(1), 12.0, 12.0);
  EXPECT_GT(tb.spring, 0.0);
}

// ---- echo ---------------------------------------------------------------------------------

const char* const kEchoHeading =
    "\n\n\n"
    "      **************************************************\n"
    "      *                  TIE BACK DATA                 *\n"
    "      **************************************************\n"
    "\n"
    "         DEPTH      AREA    ELASTIC   UNBONDED   HORIZ.    ANCHOR  PRESTRESS.\n"
    "                            MODULUS    LENGTH    ANGLE    SPACING    FORCE\n";

struct EchoCase {
  std::string name;
  int iunit;
  std::vector<TieBack> tie_backs;
  std::string expected_after_heading;
};

const EchoCase kEchoCases[] = {
    {"English",
     1,
     {tie_back(10.0, 1.5, 29e6, 20.0, 15.0, 8.0, 80000.0),
      tie_back(22.5, 0.75, 2.9e7, 25.0, -5.0, 8.0, 0.0)},
     "          FT       IN**2   LBS/IN**2      FT       DEG        FT       LBS\n"
     "       1.000E+01 1.500E+00 2.900E+07 2.000E+01 1.500E+01 8.000E+00 8.000E+04\n"
     "       2.250E+01 7.500E-01 2.900E+07 2.500E+01-5.000E+00 8.000E+00 0.000E+00\n"},
    {"Si",
     2,
     {tie_back(3.0, 0.001, 2e8, 10.0, 0.0, 2.5, 300.0)},
     "           M        M**2    KN/ M**2       M       DEG         M        KN\n"
     "       3.000E+00 1.000E-03 2.000E+08 1.000E+01 0.000E+00 2.500E+00 3.000E+02\n"},
};

class TieBackEchoTest : public testing::TestWithParam<EchoCase> {};

TEST_P(TieBackEchoTest, HeadingUnitsAndRows) {
  const EchoCase& c = GetParam();
  std::ostringstream out;
  common::ReportWriter report(out);
  echo_tie_backs(report, c.tie_backs, common::UnitSystem::of(c.iunit));
  EXPECT_EQ(out.str(), std::string(kEchoHeading) + c.expected_after_heading);
}

INSTANTIATE_TEST_SUITE_P(TieBacks, TieBackEchoTest, testing::ValuesIn(kEchoCases),
                         [](const auto& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace lumbor::wall
