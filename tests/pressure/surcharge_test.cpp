// Surcharge pressures: the point, line and strip formulas against hand
// computations, the staircase of the pressure at a depth over the surcharge
// table, the current surcharge it leaves behind, and the ten-slice layer force.
#include "pressure/surcharge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace lumbor::pressure {
namespace {

using common::SurchargeRow;

// The method's constants are single-precision values; the hand computations
// below use them widened, so results agree to rounding (relative 1e-13).
constexpr double F(float v) { return static_cast<double>(v); }
constexpr double kRel = 1e-13;

void ExpectRelNear(double expected, double actual, double rel) {
  EXPECT_NEAR(actual, expected, rel * std::abs(expected));
}

// ---- formulas ------------------------------------------------------------------

struct FormulaCase {
  std::string name;
  std::function<double()> compute;
  double expected;
};

// H = 10 and depth z = 5 (n = 0.5) unless stated; n^2 = 0.25, 0.16 + n^2 = 0.41.
const double kPointNear = F(0.28f) * 100 * 0.25 / (100 * std::pow(F(0.16f) + 0.25, 3));  // 1.0157
const double kLineNear = F(0.203f) * 50 * 0.5 / (10 * std::pow(F(0.16f) + 0.25, 2));     // 3.0190
// Strip with its near edge at the wall, B = 4, X = 2, z = 3: theta1 = atan(4/3),
// theta2 = 0, so beta = atan(4/3), sin(beta) = 0.8, cos(theta1 + theta2) = 0.6.
const double kEdgeBracket = std::atan(4.0 / 3.0) - 0.8 * 0.6;  // 0.44730
// Strip straddling the wall, B = 4, X = 1, z = 2: theta1 = atan(1.5),
// theta2 = -atan(0.5); beta = atan(8), theta1 + theta2 = atan(4/7), so
// sin(beta) cos(theta1 + theta2) = (8/sqrt 65)(7/sqrt 65) = 56/65.
const double kStraddleBracket = std::atan(8.0) - 56.0 / 65.0;  // 0.60999

const FormulaCase kFormulaCases[] = {
    {"PointNearM03", [] { return point_load_pressure(100, 3, 10, 5); }, kPointNear},
    {"PointAtM04UsesNearForm", [] { return point_load_pressure(100, 4, 10, 5); }, kPointNear},
    // m = 0.400000003 is above 0.4 but below its single-precision value 0.40000000596.
    {"PointBelowSingle04UsesNearForm", [] { return point_load_pressure(100, 4.00000003, 10, 5); },
     kPointNear},
    // H = 8 keeps m = X/H exactly at the single-precision 0.4; z = 4 gives n = 0.5.
    {"PointAtSingle04UsesNearForm", [] { return point_load_pressure(100, 8 * F(0.4f), 8, 4); },
     F(0.28f) * 100 * 0.25 / (64 * std::pow(F(0.16f) + 0.25, 3))},
    {"PointFarM06", [] { return point_load_pressure(100, 6, 10, 5); },
     F(1.77f) * 100 * 0.36 * 0.25 / (100 * std::pow(0.36 + 0.25, 3))},  // 0.70182
    {"PointAboveSingle04UsesFarForm", [] { return point_load_pressure(100, 4.0000001, 10, 5); },
     [] {
       const double m2 = 0.40000001 * 0.40000001;
       return F(1.77f) * 100 * m2 * 0.25 / (100 * std::pow(m2 + 0.25, 3));
     }()},
    {"PointZeroHeight", [] { return point_load_pressure(100, 3, 0, 5); }, 0.0},
    {"LineNearLayerForce", [] { return line_load_pressure(50, 2, 10, 5, Constants::LayerForce); },
     kLineNear},
    {"LineNearDepthPressure",
     [] { return line_load_pressure(50, 2, 10, 5, Constants::DepthPressure); }, kLineNear},
    {"LineAtM04UsesNearForm",
     [] { return line_load_pressure(50, 4, 10, 5, Constants::DepthPressure); }, kLineNear},
    // m = 0.6: m^2 = 0.36, m^2 + n^2 = 0.61.
    {"LineFarLayerForce", [] { return line_load_pressure(50, 6, 10, 5, Constants::LayerForce); },
     F(1.273f) * 50 * 0.36 * 0.5 / (10 * 0.61 * 0.61)},  // 3.0790
    {"LineFarDepthPressure",
     [] { return line_load_pressure(50, 6, 10, 5, Constants::DepthPressure); },
     F(4.0f) * 50 * 0.36 * 0.5 / (F(3.1416f) * 10 * 0.61 * 0.61)},  // 3.0794
    {"LineZeroHeight", [] { return line_load_pressure(50, 6, -1, 5, Constants::DepthPressure); },
     0.0},
    {"StripEdgeAtWallLayerForce",
     [] { return strip_load_pressure(10, 2, 4, 3, Constants::LayerForce); },
     F(0.6366f) * 10 * kEdgeBracket},  // 2.8475
    {"StripEdgeAtWallDepthPressure",
     [] { return strip_load_pressure(10, 2, 4, 3, Constants::DepthPressure); },
     2 / F(3.1416f) * 10 * kEdgeBracket},  // 2.8476
    {"StripStraddlingWall",
     [] { return strip_load_pressure(10, 1, 4, 2, Constants::DepthPressure); },
     2 / F(3.1416f) * 10 * kStraddleBracket},  // 3.8833
};

class FormulaTest : public testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaTest, MatchesHandComputation) {
  ExpectRelNear(GetParam().expected, GetParam().compute(), kRel);
}

INSTANTIATE_TEST_SUITE_P(Surcharge, FormulaTest, testing::ValuesIn(kFormulaCases),
                         [](const auto& case_info) { return case_info.param.name; });

// ---- pressure at a depth ---------------------------------------------------------

// Free height 10 and wall length 20: grid step dz = 0.1, z_k = k dz.
class PressureAtDepthTest : public testing::Test {
 protected:
  static constexpr double kH = 10.0, kWallLength = 20.0, kDz = kWallLength / 200;
  static SurchargeRow Row(int type, double q, double x, double b, double z, double fac) {
    return SurchargeRow{type, q, x, b, z, fac};
  }
  double At(const std::vector<SurchargeRow>& rows, double d) {
    return surcharge_pressure_at_depth(rows, d, kH, kWallLength, current);
  }
  CurrentSurcharge current;
};

struct GridCase {
  std::string name;
  double d, Z;
  int k;  // the grid point expected to be evaluated; 0 for none
};

const double kThirdGridPoint = 3 * 0.1;  // 0.30000000000000004, z_3 as the grid has it

const GridCase kGridCases[] = {
    {"BetweenGridPoints", 5.05, 0.0, 50},
    {"DecimalOnGridPointTakesTheOneAbove", 5.0, 0.0, 49},
    {"LiftedByVerticalDistance", 4.0, 1.05, 50},
    {"ExactlyOnGridPointTakesTheOneAbove", kThirdGridPoint, 0.0, 2},
    {"JustBelowGridPoint", std::nextafter(kThirdGridPoint, 1.0), 0.0, 3},
    // 0.9000000000000001 / 0.1 rounds to exactly 9, yet z_9 = 0.9 lies above it.
    {"JustBelowGridPointQuotientRoundsDown", std::nextafter(9 * 0.1, 1.0), 0.0, 9},
    {"LimitOnFirstGridPoint", 0.05, 0.05, 0},
    {"LimitAboveFirstGridPoint", 0.02, 0.0, 0},
    {"JustAboveTip", 19.99, 0.0, 199},
    {"BelowTipTakesTip", 25.0, 0.0, 200},
    {"BelowTipByVerticalDistance", 19.0, 3.0, 200},
};

class GridTest : public PressureAtDepthTest, public testing::WithParamInterface<GridCase> {};

TEST_P(GridTest, EvaluatesTheLastGridPointAboveTheLimit) {
  const GridCase& c = GetParam();
  const double expected = c.k == 0 ? 0.0 : point_load_pressure(100, 3, kH, c.k * kDz);
  EXPECT_DOUBLE_EQ(At({Row(1, 100, 3, 0, c.Z, 1)}, c.d), expected);
}

INSTANTIATE_TEST_SUITE_P(Surcharge, GridTest, testing::ValuesIn(kGridCases),
                         [](const auto& case_info) { return case_info.param.name; });

TEST_F(PressureAtDepthTest, IsAStaircaseInGridSteps) {
  const std::vector<SurchargeRow> rows{Row(1, 100, 3, 0, 0, 1)};
  EXPECT_EQ(At(rows, 5.01), At(rows, 5.09));
  EXPECT_NE(At(rows, 5.09), At(rows, 5.11));
}

TEST_F(PressureAtDepthTest, SumsRowsOfAllTypesEachAtItsOwnGridPoint) {
  current.SB = 99;  // the strip row's own width counts, not the current one
  const std::vector<SurchargeRow> rows{Row(1, 100, 3, 0, 0.0, 1), Row(2, 25, 6, 0, 1.0, 2),
                                       Row(3, 10, 2, 3, 0.5, 1)};
  // d = 4.05: limits 4.05, 5.05 and 4.55 give z_40, z_50 and z_45.
  const double expected = point_load_pressure(100, 3, kH, 40 * kDz) +
                          line_load_pressure(50, 6, kH, 50 * kDz, Constants::DepthPressure) +
                          strip_load_pressure(10, 2, 3, 45 * kDz, Constants::DepthPressure);
  ExpectRelNear(expected, At(rows, 4.05), kRel);
}

TEST_F(PressureAtDepthTest, ZeroFactorContributesNothing) {
  const SurchargeRow line = Row(2, 25, 6, 0, 0, 1);
  const double line_alone = At({line}, 5.05);
  ASSERT_GT(line_alone, 0.0);
  EXPECT_EQ(At({Row(1, 100, 3, 0, 0, 0), line}, 5.05), line_alone);
  EXPECT_EQ(At({Row(3, 10, 2, 4, 0, 0)}, 5.05), 0.0);
}

TEST_F(PressureAtDepthTest, UnknownTypeContributesNothing) {
  current = {1, 2, 3, 4, 5};
  EXPECT_EQ(At({Row(4, 100, 3, 2, 0, 1)}, 5.05), 0.0);
  EXPECT_EQ(current.SX, 3);
  EXPECT_EQ(current.SP, 2);
  EXPECT_EQ(current.SL, 3);
  EXPECT_EQ(current.SS, 4);
  EXPECT_EQ(current.SB, 5);
}

TEST_F(PressureAtDepthTest, NoRowsGiveZeroAndLeaveCurrentAlone) {
  current = {1, 2, 3, 4, 5};
  EXPECT_EQ(At({}, 5.05), 0.0);
  EXPECT_EQ(current.SX, 1);
  EXPECT_EQ(current.SP, 2);
  EXPECT_EQ(current.SL, 3);
  EXPECT_EQ(current.SS, 4);
  EXPECT_EQ(current.SB, 5);
}

TEST_F(PressureAtDepthTest, LeavesTheLastLoadOfEachTypeAsCurrent) {
  current = {-1, -1, -1, -1, -1};
  // At d = 0 no row reaches a grid point; the current surcharge is set all the same.
  EXPECT_EQ(At({Row(1, 10, 3, 0, 0, 2), Row(3, 5, 4, 2, 0, 1), Row(2, 7, 6, 0, 0, 0.5),
                Row(1, 1, 2, 0, 0, 3)},
               0.0),
            0.0);
  EXPECT_EQ(current.SX, 2);
  EXPECT_EQ(current.SP, 3);
  EXPECT_EQ(current.SL, 3.5);
  EXPECT_EQ(current.SS, 5);
  EXPECT_EQ(current.SB, 2);

  current = {-1, -1, -1, -1, -1};
  At({Row(2, 7, 6, 8, 0, 2)}, 5.05);
  EXPECT_EQ(current.SX, 6);
  EXPECT_EQ(current.SL, 14);
  EXPECT_EQ(current.SP, -1);
  EXPECT_EQ(current.SS, -1);
  EXPECT_EQ(current.SB, -1);
}

TEST_F(PressureAtDepthTest, NoFreeHeightOrWallLengthGivesZero) {
  const std::vector<SurchargeRow> rows{Row(1, 100, 3, 0, 0, 1), Row(3, 10, 2, 4, 0, 1)};
  EXPECT_EQ(surcharge_pressure_at_depth(rows, 5.05, 0.0, kWallLength, current), 0.0);
  EXPECT_EQ(current.SS, 10);  // still recorded
  EXPECT_EQ(surcharge_pressure_at_depth(rows, 5.05, -2.0, kWallLength, current), 0.0);
  EXPECT_EQ(surcharge_pressure_at_depth(rows, 5.05, kH, 0.0, current), 0.0);
  EXPECT_EQ(surcharge_pressure_at_depth(rows, 5.05, kH, std::numeric_limits<double>::quiet_NaN(),
                                        current),
            0.0);
}

// ---- force over a layer ------------------------------------------------------------

TEST(LayerForceTest, SumsTenSlicesAtTheirLowerEnds) {
  // Layer from 2 to 5, slices of 0.3; loads at X = 6 (m = 0.6) use the 1.273 and
  // 0.6366 constants.
  const CurrentSurcharge current{6, 100, 50, 10, 4};
  double point = 0, line = 0, strip = 0;
  for (int i = 1; i <= 10; ++i) {
    const double z = 2 + i * 0.3;
    point += 0.3 * point_load_pressure(100, 6, 10, z);
    line += 0.3 * line_load_pressure(50, 6, 10, z, Constants::LayerForce);
    strip += 0.3 * strip_load_pressure(10, 6, 4, z, Constants::LayerForce);
  }
  const LayerSurchargeForce f = surcharge_force_over_layer(current, 2, 3, 10);
  ExpectRelNear(point, f.point, 1e-12);
  ExpectRelNear(line, f.line, 1e-12);
  ExpectRelNear(strip, f.strip, 1e-12);
  ExpectRelNear(point + line + strip, f.total(), 1e-12);
}

TEST(LayerForceTest, BracketsTheExactIntegralOfAFallingPressure) {
  // Line load 50 at X = 2 (m = 0.2) over the layer from 5 to 10 (n from 0.5 to 1),
  // where sigma = 0.203 q n / (H (0.16 + n^2)^2) falls with depth. Its integral over
  // z = H n is 0.203 q / 2 (1/(0.16 + n1^2) - 1/(0.16 + n2^2)); a sum of ten slices
  // taken at their lower ends lies below it by at most d (sigma(top) - sigma(bottom)).
  const auto sigma = [](double n) { return 0.203 * 50 * n / (10 * std::pow(0.16 + n * n, 2)); };
  const double integral = 0.203 * 50 / 2 * (1 / (0.16 + 0.25) - 1 / (0.16 + 1.0));
  const double spread = 0.5 * (sigma(0.5) - sigma(1.0));
  const double slack = 1e-6 * integral;  // single-precision constants against decimals
  const LayerSurchargeForce f = surcharge_force_over_layer({2, 0, 50, 0, 0}, 5, 5, 10);
  EXPECT_LE(f.line, integral + slack);
  EXPECT_GE(f.line, integral - spread - slack);
  EXPECT_LT(f.line, integral - 0.1 * spread);  // plainly a lower-end sum, not the integral
  EXPECT_EQ(f.point, 0.0);
  EXPECT_EQ(f.strip, 0.0);
}

struct ThresholdCase {
  std::string name;
  double load;
  bool counted;
};

// Only loads above the single-precision 1e-4 (9.99999975e-5) exert a force.
const ThresholdCase kThresholdCases[] = {
    {"WellBelow", 5e-5, false},
    {"SinglePrecisionThreshold", F(1e-4f), false},
    {"DoublePrecisionThresholdIsAbove", 1e-4, true},
    {"Above", 2e-4, true},
    {"Negative", -5.0, false},
};

class LayerThresholdTest : public testing::TestWithParam<ThresholdCase> {};

TEST_P(LayerThresholdTest, IgnoresLoadsNotAboveThreshold) {
  const double q = GetParam().load;
  const LayerSurchargeForce f = surcharge_force_over_layer({3, q, q, q, 4}, 2, 3, 10);
  EXPECT_EQ(f.point > 0, GetParam().counted);
  EXPECT_EQ(f.line > 0, GetParam().counted);
  EXPECT_EQ(f.strip > 0, GetParam().counted);
}

INSTANTIATE_TEST_SUITE_P(Surcharge, LayerThresholdTest, testing::ValuesIn(kThresholdCases),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(LayerForceTest, NoThicknessOrFreeHeightGivesNoForce) {
  const CurrentSurcharge current{6, 100, 50, 10, 4};
  EXPECT_EQ(surcharge_force_over_layer(current, 2, 0, 10).total(), 0.0);
  EXPECT_EQ(surcharge_force_over_layer(current, 2, -1, 10).total(), 0.0);
  EXPECT_EQ(surcharge_force_over_layer(current, 2, 3, 0).total(), 0.0);
}

}  // namespace
}  // namespace lumbor::pressure
