// Effective layers below the excavation, curve depths, the cut below the wall
// tip, the multipliers of closely spaced elements, the assignment of curves to
// layers and the dispatch to the families.
#include "soil/py_generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/report_writer.h"
#include "common/units.h"
#include "soil/py_report.h"
#include "soil_fixture.h"

namespace lumbor::soil {
namespace {

using testing::layer;
using testing::SoilCase;

constexpr common::SoilValues kClay{17, 20, 0, 0.01, 0, 0};

TEST(EffectiveSoil, SingleLayerHasFiveCurveDepths) {
  struct Case {
    const char* name;
    double offset;  // 0.01 m, or 0.1 in
  } cases[] = {{"SI", 0.01}, {"English", 0.1}};
  for (const Case& c : cases) {
    // Wall of 10 with the excavation at 2; a layer down to 8: T = 6 below the excavation.
    SoilCase soil({layer(1, 8.0, kClay)}, 2.0, 40, 0.25);
    soil.input.offset = c.offset;
    const EffectiveSoil e = soil.effective();
    ASSERT_EQ(e.profiles.layers.size(), 1u) << c.name;
    const std::vector<double> expected{c.offset, 1.5, 3.0, 4.5, 6.0 - c.offset};
    ASSERT_EQ(e.curve_depths.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(e.curve_depths[i], expected[i]) << c.name;
  }
}

TEST(EffectiveSoil, LayerEndingAtTheExcavationLevelGetsNoCurves) {
  SoilCase soil({layer(1, 2.0, kClay), layer(4, 6.0, {18, 0, 30, 0, 5000, 0})}, 2.0, 40, 0.25);
  const EffectiveSoil e = soil.effective();
  ASSERT_EQ(e.profiles.layers.size(), 1u);
  EXPECT_EQ(e.profiles.layers[0].input_layer, 2);
  EXPECT_EQ(e.profiles.layers[0].top, 0.0);
  EXPECT_EQ(e.profiles.layers[0].bottom, 4.0);
  EXPECT_DOUBLE_EQ(e.curve_depths.front(), 0.01);
}

TEST(EffectiveSoil, LayerBelowTheWallTipIsCutTwoIncrementsBelowIt) {
  // Wall of 40 x 0.25 = 10, excavation at 2: the limit is 10 - 2 + 0.5 = 8.5
  // below the excavation. The second layer runs from 4 to 18 below it.
  SoilCase soil({layer(1, 6.0, kClay),
                 layer(1, 20.0, {17, 30, 10, 0.02, 0, 1.0}, {17, 100, 24, 0.04, 0, 8.0}),
                 layer(4, 30.0, {18, 0, 30, 0, 5000, 0})},
                2.0, 40, 0.25);
  const EffectiveSoil e = soil.effective();
  const Profiles& p = e.profiles;
  ASSERT_EQ(p.layers.size(), 2u);  // the sand below is dropped
  EXPECT_DOUBLE_EQ(p.layers[1].bottom, 8.5);
  const double t = (8.5 - 4.0) / 14.0;
  EXPECT_DOUBLE_EQ(p.strength.back().value, 30 + 70 * t);
  EXPECT_NEAR(p.phi.back().value, (10 + 14 * t) * static_cast<double>(3.1416f) / 180, 1e-12);
  EXPECT_DOUBLE_EQ(p.E50.back().value, 0.02 + 0.02 * t);
  EXPECT_DOUBLE_EQ(p.sixth.back().value, 1.0 + 7.0 * t);
  EXPECT_DOUBLE_EQ(e.curve_depths.back(), 8.5 - 0.01);
  EXPECT_EQ(e.curve_depths.size(), 10u);
}

TEST(EffectiveSoil, WaterTableInsideALayerLetsTheNextLayerApplyFromIt) {
  // Excavation at 1; water table at 3; layers to 5 (18) and 9 (20).
  SoilCase soil({layer(1, 5.0, {18, 20, 0, 0.01, 0, 0}), layer(1, 9.0, {20, 30, 0, 0.01, 0, 0})},
                1.0, 40, 0.25);
  soil.soil.DWTB = 3.0;
  const Profile& g = soil.effective().profiles.unit_weight;
  const double gw = static_cast<double>(9.81f);
  const std::vector<ProfilePoint> expected{{0, 18}, {2, 18}, {2, 20 - gw}, {8, 20 - gw}};
  ASSERT_EQ(g.size(), expected.size());
  for (std::size_t i = 0; i < g.size(); ++i) {
    EXPECT_DOUBLE_EQ(g[i].depth, expected[i].depth) << i;
    EXPECT_DOUBLE_EQ(g[i].value, expected[i].value) << i;
  }
}

TEST(EffectiveSoil, WaterTableAtALayerBoundarySubmergesTheLowerTop) {
  SoilCase soil({layer(1, 3.0, {18, 20, 0, 0.01, 0, 0}), layer(1, 9.0, {20, 30, 0, 0.01, 0, 0})},
                1.0, 40, 0.25);
  soil.soil.DWTB = 3.0;
  const Profile& g = soil.effective().profiles.unit_weight;
  const double gw = static_cast<double>(9.81f);
  const std::vector<ProfilePoint> expected{{0, 18}, {2, 18}, {2, 20 - gw}, {8, 20 - gw}};
  ASSERT_EQ(g.size(), expected.size());
  for (std::size_t i = 0; i < g.size(); ++i) {
    EXPECT_DOUBLE_EQ(g[i].depth, expected[i].depth) << i;
    EXPECT_DOUBLE_EQ(g[i].value, expected[i].value) << i;
  }
}

TEST(EffectiveSoil, LayerBottomsOutOfOrderAreRefused) {
  SoilCase soil({layer(1, 6.0, kClay), layer(1, 4.0, kClay)}, 2.0, 40, 0.25);
  const Generation g = generate_curves(soil.input);
  ASSERT_TRUE(g.input_error.has_value());
  EXPECT_NE(g.input_error->find("SOIL LAYER 2"), std::string::npos) << *g.input_error;
}

TEST(Multipliers, AutomaticSpacingFactorBetween1Point1And3Point1) {
  common::Soil soil;
  struct Case {
    double r, expected;
  } cases[] = {{1.0, 1.0}, {1.09, 1.0}, {1.1, 0.5292 * std::pow(1.1, 0.5659)},
               {2.0, 0.5292 * std::pow(2.0, 0.5659)}, {3.1, 1.0}, {5.0, 1.0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(p_multiplier(soil, c.r, 5.0, 2.0), c.expected) << c.r;
    EXPECT_DOUBLE_EQ(p_multiplier(soil, c.r, 1.0, 2.0), 1.0) << "above the excavation " << c.r;
  }
  soil.WA = 3.0;
  soil.WP = 1.5;
  EXPECT_DOUBLE_EQ(spacing_ratio(soil), 2.0);
  soil.WA = 1.0;
  EXPECT_DOUBLE_EQ(spacing_ratio(soil), 1.0);
  soil.WP = 0.0;
  EXPECT_DOUBLE_EQ(spacing_ratio(soil), 1.0);
}

TEST(Multipliers, TableFactorsInterpolateAndTakeTheLowerRowOfAStep) {
  common::Soil soil;
  soil.modifications = {{2.0, 0.5, 2.0}, {4.0, 0.7, 1.0}, {4.0, 0.9, 3.0}, {8.0, 0.5, 1.0}};
  const double automatic = 0.5292 * std::pow(2.0, 0.5659);
  struct Case {
    double X, p, y;
  } cases[] = {{1.0, 1.0, 1.0}, {2.0, 0.5, 2.0}, {3.0, 0.6, 1.5}, {4.0, 0.9, 3.0},
               {6.0, 0.7, 2.0}, {8.0, 0.5, 1.0}, {9.0, 1.0, 1.0}};
  for (const Case& c : cases) {
    soil.KPYMOD = 0;  // the table alone
    EXPECT_NEAR(p_multiplier(soil, 2.0, c.X, 0.0), c.p, 1e-12) << c.X;
    soil.KPYMOD = 1;  // the automatic factor as well
    EXPECT_NEAR(p_multiplier(soil, 2.0, c.X, 0.0), c.p * automatic, 1e-12) << c.X;
    EXPECT_NEAR(y_multiplier(soil, c.X), c.y, 1e-12) << c.X;
  }
  soil.modifications.resize(1);
  soil.KPYMOD = 0;
  EXPECT_EQ(p_multiplier(soil, 2.0, 2.0, 0.0), 1.0);  // a single row: no table factor
  EXPECT_EQ(y_multiplier(soil, 2.0), 1.0);
}

TEST(AssignCurves, EachLayerItsOwnFiveCurves) {
  SoilCase soil({layer(1, 4.0, kClay), layer(1, 6.0, kClay), layer(1, 9.0, kClay)}, 2.0, 40, 0.25);
  const EffectiveSoil e = soil.effective();
  const std::vector<CurveRange> ranges = assign_curves(e.profiles.layers, e.curve_depths);
  ASSERT_EQ(ranges.size(), 3u);
  for (int L = 0; L < 3; ++L) {
    EXPECT_EQ(ranges[static_cast<std::size_t>(L)].first, 5 * L);
    EXPECT_EQ(ranges[static_cast<std::size_t>(L)].last, 5 * L + 4);
  }
}

TEST(Generation, EveryTypeHasItsFamily) {
  // A stiff soil or rock below soft clay: both layers get their five curves,
  // each side with the property line of its family.
  struct Case {
    int type;
    common::SoilValues values;
    std::size_t property_index;  // in the property line variant
  } cases[] = {{2, {17, 80, 0, 0.005, 100000, 0}, 2},
               {3, {17, 80, 0, 0.005, 0, 0}, 2},
               {5, {17, 10, 25, 0.01, 20000, 0}, 3},
               {6, {22, 5000, 0, 0, 0, 0}, 4},
               {7, {22, 2000, 0, 0.0005, 100000, 50}, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SoilCase soil({layer(1, 4.0, kClay), layer(c.type, 8.0, c.values)}, 2.0, 40, 0.25);
    const Generation g = generate_curves(soil.input);
    ASSERT_TRUE(g.complete()) << g.input_error.value_or("stopped");
    ASSERT_EQ(g.curves.size(), 10u);
    for (std::size_t i = 5; i < 10; ++i) {
      const GeneratedCurve& curve = g.curves[i];
      ASSERT_EQ(curve.sides, 2);
      EXPECT_EQ(curve.excavation.curve.properties.index(), c.property_index);
      EXPECT_EQ(curve.backfill.curve.properties.index(), c.property_index);
      for (std::size_t k = 0; k < 17; ++k) {
        EXPECT_TRUE(std::isfinite(curve.excavation.curve.p[k]) &&
                    std::isfinite(curve.backfill.curve.p[k]));
      }
      EXPECT_GT(curve.excavation.curve.p[16], 0.0);
    }
  }
}

TEST(Generation, UnknownTypeCodesAreSoftClay) {
  SoilCase clay({layer(1, 8.0, kClay)}, 2.0, 40, 0.25);
  SoilCase other({layer(9, 8.0, kClay)}, 2.0, 40, 0.25);
  const Generation a = generate_curves(clay.input), b = generate_curves(other.input);
  ASSERT_TRUE(a.complete());
  ASSERT_TRUE(b.complete());
  ASSERT_EQ(a.curves.size(), b.curves.size());
  for (std::size_t i = 0; i < a.curves.size(); ++i) {
    EXPECT_EQ(a.curves[i].excavation.curve.p, b.curves[i].excavation.curve.p);
    EXPECT_EQ(a.curves[i].backfill.curve.p, b.curves[i].backfill.curve.p);
  }
}

TEST(Generation, MultipliersScaleBothSidesAtTheDepthFromTheTop) {
  SoilCase plain({layer(1, 8.0, kClay)}, 2.0, 40, 0.25);
  SoilCase scaled({layer(1, 8.0, kClay)}, 2.0, 40, 0.25);
  scaled.soil.modifications = {{0.0, 0.5, 2.0}, {20.0, 0.5, 2.0}};
  const Generation a = generate_curves(plain.input), b = generate_curves(scaled.input);
  ASSERT_EQ(a.curves.size(), 5u);
  ASSERT_EQ(b.curves.size(), 5u);
  EXPECT_DOUBLE_EQ(b.curves[2].X, 2.0 + 3.0);
  for (std::size_t k = 0; k < 17; ++k) {
    EXPECT_DOUBLE_EQ(b.curves[2].backfill.curve.p[k], 0.5 * a.curves[2].backfill.curve.p[k]);
    EXPECT_DOUBLE_EQ(b.curves[2].excavation.curve.y[k], 2.0 * a.curves[2].excavation.curve.y[k]);
  }
  EXPECT_EQ(b.curves[2].excavation.p_multiplier, 0.5);
  EXPECT_EQ(b.curves[2].excavation.y_multiplier, 2.0);
}

TEST(Generation, SoftClayWithoutAStrainFactorIsRefused) {
  SoilCase soil({layer(1, 8.0, {17, 20, 0, 0, 0, 0})}, 2.0, 40, 0.25);
  const Generation g = generate_curves(soil.input);
  ASSERT_TRUE(g.input_error.has_value());
  EXPECT_NE(g.input_error->find("SOIL LAYER 1 (SOFT CLAY)"), std::string::npos);
}

}  // namespace
}  // namespace lumbor::soil

namespace lumbor::soil {
namespace {

// A layer above the excavation gets no curves; messages still name the layers
// by their place in the input.
TEST(Generation, MessagesNameTheInputLayer) {
  testing::SoilCase soil({testing::layer(1, 2.0, kClay),
                          testing::layer(4, 8.0, {18, 0, 30, 0, 0, 0})},
                         2.0, 40, 0.25);
  const Generation g = generate_curves(soil.input);
  ASSERT_TRUE(g.input_error.has_value());
  EXPECT_EQ(*g.input_error, "ERROR -- SOIL LAYER 2 (SAND) HAS NO SUBGRADE MODULUS KPY ABOVE 0");
}

}  // namespace
}  // namespace lumbor::soil

namespace lumbor::soil {
namespace {

// Below the first layer the resistance formula runs at the layer's own depth
// plus the equivalent depth that carries the resistance of the layers above:
// two soft-clay layers, the second stronger.
TEST(Generation, SecondLayerCarriesTheResistanceOfTheFirst) {
  const double g = 17, b = 0.6, c1 = 20, c2 = 40;
  testing::SoilCase soil({testing::layer(1, 6.0, {g, c1, 0, 0.01, 0, 0}),
                          testing::layer(1, 10.0, {g, c2, 0, 0.01, 0, 0})},
                         2.0, 60, 0.25);
  soil.soil.WA = 4 * b;  // a single pile: Matlock's curves as published
  soil.soil.WP = b;
  const Generation gen = generate_curves(soil.input);
  ASSERT_TRUE(gen.complete());
  ASSERT_EQ(gen.curves.size(), 10u);
  const auto pu = [&](double c, double x) { return std::min(3 + g * x / c + 0.5 * x / b, 9.0) * c * b; };
  // Running resistance of layer 1: pu at each later curve times the step.
  const double depths[5] = {0.01, 1.0, 2.0, 3.0, 3.99};
  double T = 0.0;
  for (int k = 1; k < 5; ++k) T += pu(c1, depths[k]) * (depths[k] - depths[k - 1]);
  // Depth in layer 2's own clay whose resistance 3cb x + (g b / 2 + c / 4) x^2 is T.
  const double a = 0.5 * g * b + 0.25 * c2, cb3 = 3 * c2 * b;
  const double Xe = (std::sqrt(cb3 * cb3 + 4 * T * a) - cb3) / (2 * a);
  EXPECT_NEAR(gen.curves[5].excavation.curve.p[16], pu(c2, 0.01 + Xe), 1e-9 * pu(c2, 0.01 + Xe));
  EXPECT_NEAR(gen.curves[6].excavation.curve.p[16], pu(c2, 1.0 + Xe), 1e-9 * pu(c2, 1.0 + Xe));
  // The backfill side of layer 2 runs at its depth below the layer top from
  // the top of the wall, plus the same equivalent depth.
  EXPECT_NEAR(gen.curves[5].backfill.curve.p[16], pu(c2, 2.01 + Xe), 1e-9 * pu(c2, 2.01 + Xe));
}

}  // namespace
}  // namespace lumbor::soil

namespace lumbor::soil {
namespace {

TEST(Generation, WidthForSoilResistanceMustBePositive) {
  for (double WP : {0.0, -0.5}) {
    testing::SoilCase soil({testing::layer(1, 8.0, kClay)}, 2.0, 40, 0.25);
    soil.soil.WP = WP;
    const Generation g = generate_curves(soil.input);
    ASSERT_TRUE(g.input_error.has_value()) << WP;
    EXPECT_EQ(*g.input_error,
              "ERROR -- THE WIDTH FOR SOIL RESISTANCE, WP, MUST BE ABOVE 0 TO GENERATE P-Y CURVES");
    EXPECT_TRUE(g.curves.empty());
  }
}

TEST(EffectiveSoil, ExcavationBelowTheCutGivesNoLayer) {
  // Wall of 40 x 0.25 = 10; excavation at 11: the cut lies 10 - 11 + 0.5 below it.
  testing::SoilCase soil({testing::layer(1, 20.0, kClay)}, 11.0, 40, 0.25);
  EXPECT_TRUE(soil.effective().profiles.layers.empty());
}

}  // namespace
}  // namespace lumbor::soil

namespace lumbor::soil {
namespace {

// A width of the wall element so small that the depth over it overflows (a
// denormal, positive, so it passes the check for a width above 0): the
// families that divide by it, or by their factor tables at that ratio, are
// refused at the first side, which neither the report nor the curve file
// shows; the others give curves of vanishing but finite resistance. Either
// way the soil report holds no value that is not a number.
TEST(Generation, WidthFarTooSmallIsRefusedWhereItsCurveOverflows) {
  constexpr double kDenormal = 1e-320;
  struct Case {
    int type;
    const char* name;
    common::SoilValues values;
    bool refused;
  } cases[] = {{1, "SOFT CLAY", kClay, false},
               {2, "STIFF CLAY WITH FREE WATER", {17, 80, 0, 0.005, 100000, 0}, true},
               {3, "STIFF CLAY WITHOUT FREE WATER", {17, 80, 0, 0.005, 0, 0}, false},
               {4, "SAND", {18, 0, 30, 0, 20000, 0}, true},
               {5, "SILT", {17, 10, 25, 0.01, 20000, 0}, true},
               {6, "VUGGY LIMESTONE", {22, 5000, 0, 0, 0, 0}, false},
               {7, "WEAK ROCK", {22, 2000, 0, 0.0005, 100000, 50}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SoilCase soil({testing::layer(c.type, 8.0, c.values)}, 2.0, 40, 0.25);
    soil.soil.WP = kDenormal;
    const Generation g = generate_curves(soil.input);
    ASSERT_FALSE(g.stop);
    if (c.refused) {
      // The first curve lies 0.01 below the excavation at 2.
      EXPECT_EQ(g.input_error.value_or(""),
                "ERROR -- SOIL LAYER 1 (" + std::string(c.name) +
                    "): ITS P-Y CURVE AT X = 2.0100E+00 M, EXCAVATION SIDE, CANNOT BE COMPUTED "
                    "IN DOUBLE PRECISION: THE WIDTH FOR SOIL RESISTANCE, WP = 9.9999-321, IS FAR "
                    "TOO SMALL OR A VALUE OF THE LAYER FAR TOO LARGE");
      ASSERT_EQ(g.curves.size(), 1u);
      EXPECT_EQ(g.curves[0].sides, 0);
    } else {
      EXPECT_TRUE(g.complete()) << g.input_error.value_or("");
      EXPECT_EQ(g.curves.size(), 5u);
    }
    std::ostringstream out;
    common::ReportWriter report(out);
    write_curves(report, common::UnitSystem::of(2), g);
    for (const char* word : {"NaN", "nan", "Inf", "inf"}) {
      EXPECT_EQ(out.str().find(word), std::string::npos) << word;
    }
  }
}

// A value of the layer far beyond the scale of its formulas overflows the
// curve in the same way, here at a width of a metre: a unit weight of 1e307
// still gives a resistance in range 0.01 below the excavation, but not 2.01
// below the top of the wall, where the backfill side of the same curve lies.
// The excavation side is kept for the report, the backfill side is not.
TEST(Generation, LayerValueFarTooLargeIsRefusedAtTheSideThatOverflows) {
  testing::SoilCase soil({testing::layer(4, 8.0, {1e307, 0, 30, 0, 20000, 0})}, 2.0, 40, 0.25);
  soil.soil.WA = soil.soil.WP = 1.0;
  const Generation g = generate_curves(soil.input);
  EXPECT_EQ(g.input_error.value_or(""),
            "ERROR -- SOIL LAYER 1 (SAND): ITS P-Y CURVE AT X = 2.0100E+00 M, BACKFILL SIDE, "
            "CANNOT BE COMPUTED IN DOUBLE PRECISION: THE WIDTH FOR SOIL RESISTANCE, WP = "
            "1.0000E+00, IS FAR TOO SMALL OR A VALUE OF THE LAYER FAR TOO LARGE");
  ASSERT_EQ(g.curves.size(), 1u);
  EXPECT_EQ(g.curves[0].sides, 1);
}

}  // namespace
}  // namespace lumbor::soil
