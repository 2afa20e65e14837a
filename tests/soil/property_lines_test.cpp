// The property blocks of the stiff clay, silt and rock families and the number
// forms of their points, in English units: headings with the indents and gaps
// the report layout gives, the values in their fields, the point columns.
#include "soil/property_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace lumbor::soil {
namespace {

std::string Block(const PropertyLine& properties) {
  std::ostringstream os;
  common::ReportWriter report(os);
  write_family_properties(report, common::UnitSystem::of(1), properties);
  return os.str();
}

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The column heading that the families share: 37 blanks, "Y," and the length
// label, 13 blanks, "P," the force label, "/" and the short length label.
const std::string kSharedPointHeading = "\n" + Blanks(37) + "Y, IN" + Blanks(13) + "P, LBS/IN\n";

// "Y" and "P" at the given columns (20 apart) and their units below them.
std::string PointColumns(int y_column) {
  return "\n" + Blanks(y_column - 1) + "Y" + Blanks(19) + "P\n" + Blanks(y_column - 2) + " IN" +
         Blanks(15) + " LBS/IN\n";
}

TEST(PropertyLines, StiffClayWithFreeWater) {
  // 48 in = 4 ft, b = 24, c = 10, ca = 8, gamma = 0.04, E50 = 0.005.
  const std::string expected =
      Blanks(9) + "DEPTH BELOW GS" + Blanks(6) + "DIAM" + Blanks(8) + "C" + Blanks(9) + "CAVG" +
      Blanks(4) + "GAMMA AVG" + Blanks(6) + "E50\n" +
      // depth unit, length unit, twice the stress unit, the unit weight unit
      Blanks(17) + "FT" + Blanks(13) + "IN" + Blanks(4) + "LBS/IN**2  LBS/IN**2  LBS/IN**3\n" +
      // F10.2 after 9, F10.3 after 5, three times 1X and 1PE10.2, 1PE12.4
      Blanks(9) + "      4.00" + Blanks(5) + "    24.000" + "   1.00E+01" + "   8.00E+00" +
      "   4.00E-02" + "  5.0000E-03\n" + kSharedPointHeading;
  EXPECT_EQ(Block(StiffClayProperties{true, 48, 24, 10, 8, 0.04, 0.005}), expected);
}

TEST(PropertyLines, StiffClayWithoutFreeWater) {
  const std::string expected = Blanks(10) + "DEPTH BELOW GS" + Blanks(5) + "DIAM" + Blanks(8) +
                               "C" + Blanks(7) + "CAVG" + Blanks(4) + "GAMMA AVG" + Blanks(5) +
                               "E50\n" + Blanks(18) + "FT" + Blanks(12) + "IN" + Blanks(2) +
                               "LBS/IN**2 LBS/IN**2 LBS/IN**3\n" +
                               // F10.2 after 10, F10.3 after 5, three 1PE10.2, 1PE12.4
                               Blanks(10) + "      4.00" + Blanks(5) + "    24.000" + "  1.00E+01" +
                               "  8.00E+00" + "  4.00E-02" + "  5.0000E-03\n" + PointColumns(39);
  EXPECT_EQ(Block(StiffClayProperties{false, 48, 24, 10, 8, 0.04, 0.005}), expected);
}

TEST(PropertyLines, Silt) {
  const std::string expected =
      "     DEPTH      DIAM       PHI GAMMA AVG         A         B       Puc      Pu\xED\n"
      "        FT        IN       DEG LBS/IN**3                        LBS/IN    LBS/IN\n"
      // two F10.2, F10.1, 1PE10.3, two F10.2, two 1PE10.3
      "      4.00     24.00      30.0 4.000E-02      1.48      1.05 2.381E+02 2.991E+02\n" +
      PointColumns(38);
  EXPECT_EQ(Block(SiltProperties{48, 24, 30, 0.04, 1.48, 1.05, 238.08, 299.06}), expected);
}

TEST(PropertyLines, RockNamesItsSide) {
  struct Case {
    bool excavation_side;
    const char* heading;
  } cases[] = {{true, "DEPTH-EXCAVATION SIDE"}, {false, "DEPTH-BACKFILL SIDE  "}};
  for (const Case& c : cases) {
    // 72 in shown as 6 ft, b = 24, c = 500: F10.2 after 24, F10.3 after 5, 1PE10.1.
    const std::string expected = Blanks(17) + c.heading + Blanks(5) + "DIAM" + Blanks(8) + "C\n" +
                                 Blanks(32) + "FT" + Blanks(13) + "IN" + Blanks(3) + "LBS/IN**2\n" +
                                 Blanks(24) + "      6.00" + Blanks(5) + "    24.000" +
                                 "   5.0E+02\n" + PointColumns(39);
    EXPECT_EQ(Block(RockProperties{c.excavation_side, 72, 24, 500}), expected);
  }
}

TEST(PropertyLines, WeakRock) {
  const std::string expected =
      Blanks(14) + "DEPTH" + Blanks(5) + "DIAM" + Blanks(7) + "Qu" + Blanks(7) + " Eu " +
      Blanks(3) + "GAMMA AVG" + Blanks(6) + "E50" + Blanks(7) + "RQD\n" + Blanks(17) + "FT" +
      Blanks(8) + "IN LBS/IN**2 LBS/IN**2 LBS/IN**3" + Blanks(19) + "%\n" +
      // F10.2 after 10, F10.3, three 1PE10.2, 1PE12.3, F9.3
      Blanks(10) + "      4.00" + "    24.000" + "  1.00E+03" + "  1.00E+04" + "  4.00E-02" +
      "   5.000E-04" + "   50.000\n" + PointColumns(38);
  EXPECT_EQ(Block(WeakRockProperties{48, 24, 1000, 10000, 0.04, 0.0005, 50}), expected);
}

TEST(PropertyLines, PointFormsOfTheFamilies) {
  struct Case {
    const char* name;
    PropertyLine properties;
    const char* field;
    bool file_exponent;
  } cases[] = {
      {"soft clay", SoftClayProperties{}, "            -123.457", false},
      {"stiff clay with free water", StiffClayProperties{true}, "            -123.457", false},
      {"stiff clay without free water", StiffClayProperties{false}, "          -123.45670", false},
      {"silt", SiltProperties{}, "          -0.123E+03", true},
      {"rock", RockProperties{}, "          -0.123D+03", false},
      {"weak rock", WeakRockProperties{}, "          -0.123E+03", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(point_field(c.properties, -123.4567), c.field);
    EXPECT_EQ(file_points_in_exponent_form(c.properties), c.file_exponent);
  }
}

}  // namespace
}  // namespace lumbor::soil
