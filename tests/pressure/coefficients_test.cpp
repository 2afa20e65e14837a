// Earth-pressure coefficients: Rankine's values with the method's
// degrees-per-radian divisor, the sloping backfill, a slope steeper than the
// friction angle, and the optional coefficient with and without its option.
#include "pressure/coefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "soil_fixture.h"

namespace lumbor::pressure {
namespace {

using testing_support::soil_of;

struct RankineCase {
  const char* name;
  double phi, beta;
  double Ka, KP, K0;
  double tolerance;
  bool too_steep;
};

// cos 20 (cos 20 - sqrt(cos^2 20 - cos^2 30)) / (cos 20 + sqrt(cos^2 20 - cos^2 30))
double sloping_ka() {
  const double pi = std::acos(-1.0);
  const double m = std::cos(20 * pi / 180), c = std::cos(30 * pi / 180);
  const double r = std::sqrt(m * m - c * c);
  return m * (m - r) / (m + r);  // 0.414214 (level ground: 1/3)
}

class Rankine : public ::testing::TestWithParam<RankineCase> {};

TEST_P(Rankine, Coefficients) {
  const RankineCase& c = GetParam();
  const Coefficients k = rankine_coefficients(c.phi, c.beta);
  EXPECT_NEAR(k.Ka, c.Ka, c.tolerance);
  EXPECT_NEAR(k.SQKA, std::sqrt(c.Ka), c.tolerance);
  EXPECT_NEAR(k.KP, c.KP, c.tolerance);
  EXPECT_NEAR(k.SQKP, std::sqrt(c.KP), c.tolerance);
  EXPECT_NEAR(k.K0, c.K0, c.tolerance);
  EXPECT_EQ(k.slope_too_steep, c.too_steep);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, Rankine,
    ::testing::Values(
        // The divisor 57.2958 shows in the sixth digit.
        RankineCase{"Phi30Level", 30, 0, 0.333333, 2.999995, 0.5000002, 6e-7, false},
        RankineCase{"Phi30Slope20", 30, 20, sloping_ka(), 2.999995, 0.5000002, 2e-6, false},
        RankineCase{"NegativeSlopeByMagnitude", 30, -20, sloping_ka(), 2.999995, 0.5000002, 2e-6,
                    false},
        // A clay layer under any slope: the level-ground coefficient, 1.
        RankineCase{"ClayUnderSlope", 0, 10, 1.0, 1.0, 1.0, 2e-6, true},
        RankineCase{"SlopeEqualToPhi", 25, 25,
                    std::pow(std::tan((45 - 12.5) * std::acos(-1.0) / 180), 2),
                    std::pow(std::tan((45 + 12.5) * std::acos(-1.0) / 180), 2),
                    1 - std::sin(25 * std::acos(-1.0) / 180), 1e-5, true}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

struct OptionalCase {
  const char* name;
  double KOPT;
  bool kopt_always;
  double KA;  // expected; negative: the computed coefficient
  bool SQKA_zero;
};

class Optional : public ::testing::TestWithParam<OptionalCase> {};

TEST_P(Optional, ReplacesTheActiveCoefficient) {
  const OptionalCase& c = GetParam();
  WorkingLayerTable table =
      build_working_layers(soil_of(60, 1000, {{3, 120, 0.07, 5.0, 30.0, c.KOPT}}));
  set_coefficients(table, 0.0, 60, c.kopt_always);
  for (const WorkingLayer& row : table.rows) {
    EXPECT_NEAR(row.Ka_computed, 0.333333, 6e-7);  // printed whatever replaces it
    EXPECT_DOUBLE_EQ(row.KA, c.KA < 0 ? row.Ka_computed : c.KA);
    if (c.SQKA_zero) {
      EXPECT_EQ(row.SQKA, 0.0);
    } else {
      EXPECT_NEAR(row.SQKA, std::sqrt(0.333333), 1e-6);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Optional,
    ::testing::Values(OptionalCase{"GivenWithOption2", 0.5, false, 0.5, true},
                      OptionalCase{"AbsentWithOption2", 0.0, false, -1, false},
                      // Below the single-precision 1e-7 counts as absent.
                      OptionalCase{"TinyWithOption2", 1.0e-7, false, -1, false},
                      OptionalCase{"GivenWithOption5", 0.5, true, 0.5, true},
                      // Option 5 takes it even when it is 0; cohesion still counts.
                      OptionalCase{"ZeroWithOption5", 0.0, true, 0.0, false}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(SlopeWarning, OnlyForLayersBeginningAboveTheExcavation) {
  WorkingLayerTable table = build_working_layers(
      soil_of(60, 1000, {{1, 30, 0.06, 3, 0}, {1, 120, 0.06, 3, 0}, {4, 200, 0.07, 0, 30}}));
  set_coefficients(table, 15.0, 60, false);
  ASSERT_EQ(table.rows.size(), 4u);  // 0-30, 30-60, 60-120, 120-200
  EXPECT_TRUE(table.rows[0].slope_warning);
  EXPECT_TRUE(table.rows[1].slope_warning);
  EXPECT_FALSE(table.rows[2].slope_warning);  // clay, but below the excavation level
  EXPECT_FALSE(table.rows[3].slope_warning);  // sand steeper than the slope
}

}  // namespace
}  // namespace lumbor::pressure
