// Display values against hand conversions in both unit systems, for walls
// whose analysis carries one foot or metre and for wider ones.
#include "common/display_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace lumbor::common {
namespace {

struct ConversionCase {
  const char* name;
  int IUNIT;
  double WSTRIP;  // internal length
  Shown what;
  double engine;
  double shown;  // worked out by hand
  const char* unit;
  const char* text;
};

TEST(DisplayUnits, ConvertsAsWorkedOutByHand) {
  const ConversionCase cases[] = {
      // English: inches and pounds for the width WSTRIP in inches.
      {"DepthInFeet", 1, 12.0, Shown::Depth, 246.0, 20.5, "ft", "20.50"},
      {"DeflectionStaysInches", 1, 12.0, Shown::Deflection, -0.4567, -0.4567, "in", "-0.457"},
      // 120,000 lb-in on a 12 in strip = 10,000 lb-ft per ft = 10 kip-ft/ft.
      {"MomentOnOneFoot", 1, 12.0, Shown::Moment, 120000.0, 10.0, "kip-ft/ft", "10.00"},
      // The same moment on a strip 8 ft wide is an eighth of it per foot.
      {"MomentOnEightFeet", 1, 96.0, Shown::Moment, 120000.0, 1.25, "kip-ft/ft", "1.25"},
      // 2,500 lb on a 12 in strip = 2.5 kip per ft.
      {"ShearOnOneFoot", 1, 12.0, Shown::Force, -2500.0, -2.5, "kip/ft", "-2.50"},
      // 10 lb/in of depth on a 12 in strip: 10/12 psi = 120 psf.
      {"PressureOnOneFoot", 1, 12.0, Shown::Pressure, 10.0, 120.0, "psf", "120"},
      // 10 lb/in of depth on a 24 in strip: 60 psf.
      {"PressureOnTwoFeet", 1, 24.0, Shown::Pressure, 10.0, 60.0, "psf", "60"},
      // PZ 35: E I = 29e6 psi x 361.2 in^4 per ft = 1.04748e10 lb-in^2;
      // / 144 in^2 per ft^2 / 1000 lb per kip = 72,741.67 kip-ft^2/ft.
      {"StiffnessOnOneFoot", 1, 12.0, Shown::Stiffness, 29.0e6 * 361.2, 72741.666666666667,
       "kip-ft²/ft", "72742"},
      {"TieBackForceInKips", 1, 12.0, Shown::TieBackForce, -41260.0, -41.26, "kip", "-41.3"},
      {"CurveResistanceStaysPerInch", 1, 12.0, Shown::CurveResistance, -350.0, -350.0, "lb/in",
       "-350"},
      // SI: metres and kilonewtons for the width WSTRIP in metres.
      {"SiDepthInMetres", 2, 1.0, Shown::Depth, 6.25, 6.25, "m", "6.25"},
      {"SiDeflectionInMillimetres", 2, 1.0, Shown::Deflection, 0.01234, 12.34, "mm", "12.3"},
      {"SiMomentOnOneMetre", 2, 1.0, Shown::Moment, 150.0, 150.0, "kN·m/m", "150.0"},
      // 100 kN on a strip 2.5 m wide = 40 kN per metre of wall.
      {"SiShearOnTwoAndAHalfMetres", 2, 2.5, Shown::Force, 100.0, 40.0, "kN/m", "40.0"},
      // 50 kN/m of depth on a 2.5 m strip = 20 kN/m^2.
      {"SiPressure", 2, 2.5, Shown::Pressure, 50.0, 20.0, "kPa", "20.0"},
      {"SiStiffness", 2, 0.5, Shown::Stiffness, 30000.0, 60000.0, "kN·m²/m", "60000"},
      {"SiTieBackForce", 2, 1.0, Shown::TieBackForce, 212.34, 212.34, "kN", "212.3"},
      {"SiCurveDeflection", 2, 1.0, Shown::CurveDeflection, 0.0025, 2.5, "mm", "2.50"},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DisplayUnits d = DisplayUnits::of(c.IUNIT, c.WSTRIP);
    EXPECT_NEAR(d.value(c.what, c.engine), c.shown, std::fabs(c.shown) * 1e-12);
    EXPECT_STREQ(d.unit(c.what), c.unit);
    EXPECT_EQ(d.text(c.what, c.engine), c.text);
    EXPECT_EQ(d.with_unit(c.what, c.engine), std::string(c.text) + " " + c.unit);
  }
}

// A width that is not positive gives no value per length of wall: the
// values stay those of the width the engine carries, and the units say so.
TEST(DisplayUnits, WithoutAWidthShowsTheWallWidthsValues) {
  struct Case {
    const char* name;
    int IUNIT;
    double WSTRIP;
    double moment;
    const char* moment_unit;
    double pressure;
    const char* pressure_unit;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      // 120,000 lb-in = 10 kip-ft; 10 lb/in = 120 lb/ft = 0.12 kip/ft.
      {"EnglishZero", 1, 0.0, 10.0, "kip-ft", 0.12, "kip/ft"},
      {"EnglishNegative", 1, -12.0, 10.0, "kip-ft", 0.12, "kip/ft"},
      {"EnglishNotANumber", 1, nan, 10.0, "kip-ft", 0.12, "kip/ft"},
      {"SiZero", 2, 0.0, 120000.0, "kN·m", 10.0, "kN/m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DisplayUnits d = DisplayUnits::of(c.IUNIT, c.WSTRIP);
    EXPECT_FALSE(d.per_wall_length());
    EXPECT_DOUBLE_EQ(d.value(Shown::Moment, 120000.0), c.moment);
    EXPECT_STREQ(d.unit(Shown::Moment), c.moment_unit);
    EXPECT_DOUBLE_EQ(d.value(Shown::Pressure, 10.0), c.pressure);
    EXPECT_STREQ(d.unit(Shown::Pressure), c.pressure_unit);
  }
  EXPECT_TRUE(DisplayUnits::of(1, 12.0).per_wall_length());
}

TEST(DisplayUnits, FixedPointKeepsSmallValuesAndDropsNegativeZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {1234.5678, 2, "1234.57"},
      {0.00042, 3, "0.00042"},  // too small for three decimals: two significant digits
      {-0.001, 2, "-0.0010"},
      {0.004, 2, "0.0040"},   // would round to 0.00
      {1e-20, 2, "0.00000000"},  // at most eight decimals
      {-1e-20, 2, "0.00000000"},
      {-0.0, 2, "0.00"},
      {-0.0004, 0, "-0.00040"},
      {std::numeric_limits<double>::infinity(), 2, "-"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(fixed_point(c.value, c.decimals), c.text);
  }
  // The largest values are written whole, not cut short.
  const std::string largest = fixed_point(std::numeric_limits<double>::max(), 2);
  EXPECT_EQ(largest.size(), 309u + 3u);
  EXPECT_EQ(largest.substr(0, 6), "179769");
}

}  // namespace
}  // namespace lumbor::common
