// The echo of the cross sections: description by shape and type, and properties.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "wall/wall_echo.h"

namespace lumbor::wall {
namespace {

// Expected lines are written piece by piece, one literal per column group:
// a field line is 6 blanks, the label padded to 20, " : ", the value (13
// columns), a blank, the unit and the closing blank of the line. Automatic
// formatting would put every piece on a line of its own.
// clang-format off

using Echo =
    std::function<void(common::ReportWriter&, const common::Wall&, const common::UnitSystem&)>;

// Runs one echo function into a string, using the unit system for iunit (1 English, 2 SI).
std::string echo(const Echo& f, const common::Wall& wall, int iunit) {
  std::ostringstream os;
  common::ReportWriter report(os);
  f(report, wall, common::UnitSystem::of(iunit));
  return os.str();
}

// Pads a name to the 32 columns the echo uses for SECTION NAME.
std::string name32(const std::string& name) { return name + std::string(32 - name.size(), ' '); }

// An elastic section with D1..D8 = 10, 9, 8, 7, 6, 5, 0.5, 0.25, P3 = 11,
// P4 = 1000 and P9 = 29e6, the same at top and bottom.
common::CrossSection elastic(int kshape, int kcat = 0, int kcat3 = 0,
                             const std::string& catname = "") {
  // D_top[0..7] are D1..D8 and P_top[k] is P(k+1); the expected lines show D1 as the equivalent
  // diameter, P3 as its replacement, P4 as the inertia and P9 as Young's modulus.
  common::CrossSection c;
  c.KSHAPE = kshape;
  c.SECNAME = "SECTION A";
  c.D_top = {10, 9, 8, 7, 6, 5, 0.5, 0.25};
  c.P_top[2] = 11.0;
  c.P_top[3] = 1000.0;
  c.P_top[8] = 29.0e6;
  c.D_bot = c.D_top;
  c.P_bot = c.P_top;
  c.KCAT = kcat;
  c.KCAT3 = kcat3;
  c.THICK = 0.375;
  c.CATNAME = catname;
  return c;
}

struct ShapeCase {
  const char* name;
  common::CrossSection section;
  // The part after the label is compared as given, with the trailing blank added by the test.
  std::string type_line;  // after "CROSS SECTION TYPE  : "
  std::string fields;
};

// Values fill 13 columns: 10 prints as 10.0000 and 29e6 as 2.90000E+07.
const std::string kYoung = "      " "YOUNG MODULUS       " " : " "  2.90000E+07" " LBS/IN**2 \n";
const std::string kEqDiam = "      " "EQUIVALENT DIAMETER " " : " "      10.0000" " IN \n";
// The I, H and AISC W shapes share these fields: D1, then D3 and D4 as width and depth, D7 as
// flange and D8 as web thickness.
const std::string kSteelShape =
    kEqDiam +
    "      " "EXTERNAL WIDTH      " " : " "      8.00000" " IN \n"
    "      " "EXTERNAL DEPTH      " " : " "      7.00000" " IN \n"
    "      " "FLANGE THICKNESS    " " : " "      0.50000" " IN \n"
    "      " "WEB THICKNESS       " " : " "      0.25000" " IN \n";

class ElasticShapeEcho : public testing::TestWithParam<ShapeCase> {};

TEST_P(ElasticShapeEcho, HeadAndFieldsOfTheShape) {
  const ShapeCase& tc = GetParam();
  common::Wall wall;
  wall.cross_sections = {tc.section};
  const std::string expected =
      "\n"
      "     * CROSS SECTIONS *\n"
      "\n"
      "      CROSS SECTION       : " "    1" " \n"
      "      SECTION NAME        : " + name32("SECTION A") + " \n"
      "      TYPE                : " " ELASTIC" " \n"
      "      CROSS SECTION TYPE  : " + tc.type_line + " \n" + tc.fields;
  EXPECT_EQ(echo(echo_cross_sections, wall, 1), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ElasticShapeEcho,
    testing::Values(
        ShapeCase{"General", elastic(0), "GENERAL SECTION", kEqDiam + kYoung},
        ShapeCase{"GeneralShowingP3AsDiameter", elastic(0, 0, 1), "GENERAL SECTION",
                  "      " "EQUIVALENT DIAMETER " " : " "      11.0000" " IN \n" + kYoung},
        ShapeCase{"CircularPipe", elastic(1), "CIRCULAR PIPE",
                  "      " "EXTERNAL DIAMETER   " " : " "      10.0000" " IN \n"
                  "      " "INTERNAL DIAMETER   " " : " "      9.00000" " IN \n" + kYoung},
        ShapeCase{"RectangularPipe", elastic(2), "RECTANGULAR PIPE",
                  kEqDiam +
                  "      " "EXTERNAL WIDTH      " " : " "      8.00000" " IN \n"
                  "      " "EXTERNAL DEPTH      " " : " "      7.00000" " IN \n"
                  "      " "INTERNAL WIDTH      " " : " "      6.00000" " IN \n"
                  "      " "INTERNAL DEPTH      " " : " "      5.00000" " IN \n" + kYoung},
        ShapeCase{"ISection", elastic(3), "I SECTION", kSteelShape + kYoung},
        ShapeCase{"HSection", elastic(4), "H SECTION", kSteelShape + kYoung},
        ShapeCase{"AiscW", elastic(5, 0, 0, "W14X90"), "AISC SECTION (W)",
                  "      " "AISC SECTION NAME   " " : " "W14X90" " \n" + kSteelShape + kYoung},
        ShapeCase{"AiscPipe", elastic(5, 12, 0, "PIPE12STD"), "AISC SECTION (PIPE)",
                  "      " "AISC SECTION NAME   " " : " "PIPE12STD" " \n"
                  "      " "EXTERNAL DIAMETER   " " : " "      10.0000" " IN \n"
                  "      " "THICKNESS           " " : " "      0.37500" " IN \n" + kYoung},
        ShapeCase{"SheetPiling", elastic(6, 0, 0, "PZ-27"), "SHEET PILING",
                  "      " "SECTION NAME        " " : " "PZ-27" " \n"
                  "      " "WIDTH               " " : " "      8.00000" " IN \n"
                  "      " "DEPTH               " " : " "      7.00000" " IN \n"
                  "      " "WEB THICKNESS       " " : " "      0.25000" " IN \n" + kYoung}),
    [](const testing::TestParamInfo<ShapeCase>& case_info) { return case_info.param.name; });

// KTAPER 1 prints top and bottom values on one line, eleven blanks apart, under a TOP/BOTTOM
// header; D_bot and P_bot[8] supply the bottom column.
TEST(CrossSectionsEcho, TaperedSectionGivesTopAndBottomOnOneLine) {
  common::CrossSection c = elastic(3);
  c.SECNAME = "TAPERED";
  c.KTAPER = 1;
  c.D_bot = {8, 7, 6, 5, 4, 3, 0.4, 0.2};
  c.P_bot[8] = 30.0e6;
  common::Wall wall;
  wall.cross_sections = {c};
  const std::string expected =
      "\n"
      "     * CROSS SECTIONS *\n"
      "\n"
      "      CROSS SECTION       : " "    1" " \n"
      "      SECTION NAME        : " + name32("TAPERED") + " \n"
      "      TYPE                : " " ELASTIC" " \n"
      "      CROSS SECTION TYPE  : " "I SECTION" " \n"
      "      TAPERED SECTION       " "         TOP                  BOTTOM\n"
      "      " "EQUIVALENT DIAMETER " " : " "      10.0000" "           " "      8.00000" " IN \n"
      "      " "EXTERNAL WIDTH      " " : " "      8.00000" "           " "      6.00000" " IN \n"
      "      " "EXTERNAL DEPTH      " " : " "      7.00000" "           " "      5.00000" " IN \n"
      "      " "FLANGE THICKNESS    " " : " "      0.50000" "           " "      0.40000" " IN \n"
      "      " "WEB THICKNESS       " " : " "      0.25000" "           " "      0.20000" " IN \n"
      "      " "YOUNG MODULUS       " " : " "  2.90000E+07" "           " "  3.00000E+07"
      " LBS/IN**2 \n";
  EXPECT_EQ(echo(echo_cross_sections, wall, 1), expected);
}

// A reinforced, confined round shaft in SI units, and a user-defined EI section.
TEST(CrossSectionsEcho, NonlinearSectionsInSi) {
  common::CrossSection shaft;
  shaft.KNONL = 1;
  shaft.KNLTYPE = 2;
  shaft.SECNAME = "SHAFT";
  shaft.N1[0] = 900.0;   // D1
  shaft.N1[3] = 850.0;   // P3, not shown with K28 = 0
  shaft.N1[8] = 2.5e7;   // equivalent Young's modulus
  shaft.R[3] = 900.0;    // external diameter
  shaft.R[12] = 28000.0;
  shaft.R[17] = 510.0;
  shaft.R[18] = 25.0;
  shaft.R[19] = 75.0;
  shaft.R[20] = 2.0e8;
  shaft.R[21] = 420000.0;
  shaft.R[22] = 113.0;
  shaft.R[23] = 12.0;
  shaft.R[24] = 150.0;
  shaft.R[25] = 420000.0;
  shaft.K[7] = 0;  // circular layout
  shaft.K[10] = 2;
  shaft.K[11] = 1;  // confined
  shaft.K[12] = 0;  // spiral
  shaft.K[15] = 1;
  shaft.K[16] = 2;
  shaft.K[17] = 2;
  // Each rebar echoes its first four values as DIAM, AREA, COORDY and COORDZ.
  shaft.bars = {{25.0, 510.0, 100.0, -200.0, 0.0}, {25.0, 510.0, -100.0, 200.0, 0.0}};

  common::CrossSection user;
  user.KNONL = 1;
  user.KNLTYPE = 10;
  user.SECNAME = "USER EI";
  user.N1[0] = 600.0;
  // The user-defined EI section shows only the diameter from N1[0] and the index from K[29].
  user.K[29] = 2;

  common::Wall wall;
  wall.cross_sections = {shaft, user};
  const std::string stress = "  KN/ M**2 \n";
  const std::string expected =
      "\n"
      "     * CROSS SECTIONS *\n"
      "\n"
      "      CROSS SECTION       : " "    1" " \n"
      "      SECTION NAME        : " + name32("SHAFT") + " \n"
      "      TYPE                : " " NONLINEAR" " \n"
      "      CROSS SECTION TYPE  : " "ROUND CONCRETE SHAFT" " \n"
      "      " "CONCRETE FC         " " : " "      28000.0" + stress +
      "      " "NUMBER REBARS       " " : " "    2" " \n"
      "      " "DIAMETER REINF.     " " : " "      25.0000" " MM \n"
      "      " "AREA REINFORCEMENT  " " : " "      510.000" " MM**2 \n"
      "      " "ES REINFORCEMENT    " " : " "  2.00000E+08" + stress +
      "      " "FY REINFORCEMENT    " " : " "  4.20000E+05" + stress +
      "      " "REINF. LAYOUT       " " : " "CIRCULAR" " \n"
      "      " "COVER               " " : " "      75.0000" " MM \n"
      "      " "REINF. COORDS       " " :" " \n"
      "     " " - REBAR " "    1" " DIAM" "      25.0000" " AREA" "      510.000"
      " COORDY" "      100.000" " COORDZ" "     -200.000" " \n"
      "     " " - REBAR " "    2" " DIAM" "      25.0000" " AREA" "      510.000"
      " COORDY" "     -100.000" " COORDZ" "      200.000" " \n"
      "      " "EQ. YOUNG MODULUS   " " : " "  2.50000E+07" + stress +
      "      " "CONFINED SECTION    " " : " "YES" " \n"
      "      " "TRANSV. REINF. TYPE " " : " "SPIRAL" " \n"
      "      " "NUMBER LEGS Y       " " : " "    2" " \n"
      "      " "NUMBER LEGS Z       " " : " "    2" " \n"
      "      " "NUMBER TR. REBARS   " " : " "    1" " \n"
      "      " "DIAMETER TR. REINF. " " : " "      12.0000" " MM \n"
      "      " "AREA TRANSV. REINF. " " : " "      113.000" " MM**2 \n"
      "      " "SPACING TR. REINF.  " " : " "      150.000" " MM \n"
      "      " "FY TRANSV. REINF.   " " : " "  4.20000E+05" + stress +
      "      " "EQUIVALENT DIAMETER " " : " "      900.000" " MM \n"
      "      " "EXTERNAL DIAMETER   " " : " "      900.000" " MM \n"
      "\n"
      "      CROSS SECTION       : " "    2" " \n"
      "      SECTION NAME        : " + name32("USER EI") + " \n"
      "      TYPE                : " " NONLINEAR" " \n"
      "      CROSS SECTION TYPE  : " "USER DEFINED EI" " \n"
      "      " "EQUIVALENT DIAMETER " " : " "      600.000" " MM \n"
      "      " "NONLINEAR EI INDEX  " " : " "    2" " \n";
  EXPECT_EQ(echo(echo_cross_sections, wall, 2), expected);
}

// A steel H pile: steel strengths, strain hardening and the shape of the steel.
TEST(CrossSectionsEcho, SteelPileWithStrainHardening) {
  common::CrossSection pile;
  pile.KNONL = 1;
  pile.KNLTYPE = 8;
  pile.SECNAME = "HP14X73";
  pile.N1[0] = 14.0;
  pile.N1[8] = 29.0e6;
  pile.R[1] = 14.5;
  pile.R[2] = 13.8;
  pile.R[6] = 0.4;
  pile.R[7] = 0.5;
  pile.R[15] = 29.0e6;
  pile.R[16] = 50000.0;
  pile.R[34] = 0.015;
  pile.R[35] = 0.2;
  pile.R[36] = 1.5;
  pile.K[3] = 1;   // H section
  pile.K[33] = 1;  // strain hardening
  common::Wall wall;
  wall.cross_sections = {pile};
  const std::string expected =
      "\n"
      "     * CROSS SECTIONS *\n"
      "\n"
      "      CROSS SECTION       : " "    1" " \n"
      "      SECTION NAME        : " + name32("HP14X73") + " \n"
      "      TYPE                : " " NONLINEAR" " \n"
      "      CROSS SECTION TYPE  : " "STEEL H SECTION PILE" " \n"
      "      " "ES STEEL            " " : " "  2.90000E+07" " LBS/IN**2 \n"
      "      " "FY STEEL            " " : " "      50000.0" " LBS/IN**2 \n"
      "      " "EQ. YOUNG MODULUS   " " : " "  2.90000E+07" " LBS/IN**2 \n"
      // The one label longer than the column is written whole.
      "      " "USE STRAIN HARDENING MODEL" " : " "YES" " \n"
      "      " "ESH                 " " : " "    0.0150000" " \n"
      "      " "ESU                 " " : " "      0.20000" " \n"
      "      " "FU/FY               " " : " "      1.50000" " \n"
      "      " "EXTERNAL WIDTH      " " : " "      14.5000" " IN \n"
      "      " "EXTERNAL DEPTH      " " : " "      13.8000" " IN \n"
      "      " "FLANGE THICKNESS    " " : " "      0.50000" " IN \n"
      "      " "WEB THICKNESS       " " : " "      0.40000" " IN \n"
      "      " "EQUIVALENT DIAMETER " " : " "      14.0000" " IN \n";
  EXPECT_EQ(echo(echo_cross_sections, wall, 1), expected);
}

// Elastic sections are listed first, then nonlinear ones, each keeping its 1-based number (1, 3
// then 2, 4); a tapered section adds an unnumbered line with its bottom D1 and P4.
TEST(CrossSectionPropertiesEcho, ElasticThenNonlinearWithDiameterAndInertiaAsSupplied) {
  common::CrossSection tapered = elastic(3);
  tapered.KTAPER = 1;
  tapered.D_bot[0] = 8.0;
  tapered.P_bot[3] = 500.0;
  common::CrossSection plain_nl;
  plain_nl.KNONL = 1;
  plain_nl.KNLTYPE = 7;
  plain_nl.N1[0] = 24.0;
  plain_nl.N1[3] = 30.0;
  plain_nl.N1[4] = 2.5e5;
  common::CrossSection p3_nl = plain_nl;
  // K[28] = 1 makes the nonlinear line show N1[3] (30) as the diameter instead of N1[0] (24);
  // N1[4] is the inertia, printed as 2.50000E+05 for 2.5e5 but 12.5000 for 12.5.
  p3_nl.K[28] = 1;  // shows P3 as the diameter
  p3_nl.N1[4] = 12.5;
  common::Wall wall;
  wall.cross_sections = {elastic(0), plain_nl, tapered, p3_nl};
  const std::string columns = "       SECT" "           " "DIAM,IN" "     " "  I,IN**4" "\n";
  const std::string expected =
      "\n"
      "\n"
      "     * CROSS SECTIONS PROPERTIES *\n"
      "\n"
      "     " "         ELASTIC SECTIONS         " "\n" + columns +
      "      " "    1" "    " "       10.0000" "       1000.00" " \n"
      "      " "    3" "    " "       10.0000" "       1000.00" " \n"
      "           " "    " "       8.00000" "       500.000" " \n"
      "\n"
      "     " "         NONLINEAR SECTIONS       " "\n" + columns +
      "      " "    2" "    " "       24.0000" "   2.50000E+05" " \n"
      "      " "    4" "    " "       30.0000" "       12.5000" " \n";
  EXPECT_EQ(echo(echo_cross_section_properties, wall, 1), expected);
}

}  // namespace
}  // namespace lumbor::wall
