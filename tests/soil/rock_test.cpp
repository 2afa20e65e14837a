// Rock: the two segments and the resistance b·c from yu on, worked out by hand
// for a 24-in socket in rock of compressive strength 1000 (c = 500).
#include "soil/rock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <variant>

#include "soil/py_generation.h"
#include "soil_fixture.h"

namespace lumbor::soil {
namespace {

TEST(RockCurve, TwoSegmentsThenBc) {
  // Es = 2000·500 = 1e6, y1 = 0.0004·24 = 0.0096, p1 = 9600, b·c = 12000,
  // yu = (12000 - 9600)/(100·500) + 0.0096 = 0.0576 = 0.0024·b; steps of 0.00384.
  const auto curve = rock_points(500.0, 24.0);
  EXPECT_DOUBLE_EQ(curve.Es, 1e6);
  EXPECT_DOUBLE_EQ(curve.y1, 0.0096);
  EXPECT_DOUBLE_EQ(curve.p1, 9600.0);
  EXPECT_DOUBLE_EQ(curve.yu, 0.0576);
  for (std::size_t j = 0; j < 17; ++j) {
    SCOPED_TRACE(j + 1);
    const double jd = static_cast<double>(j);
    EXPECT_NEAR(curve.y[j], 0.00384 * jd, 1e-15);
    // First segment 1e6·y below 0.0096 (j = 0 to 2); then 9600 + 50000·(y - 0.0096)
    // = 9120 + 192·j; b·c = 12000 from yu (j = 15) on.
    const double p = j <= 2 ? 3840.0 * jd : j < 15 ? 9120.0 + 192.0 * jd : 12000.0;
    EXPECT_NEAR(curve.p[j], p, 1e-9);
  }
  EXPECT_EQ(curve.y[15], curve.yu);  // the 16th point lies exactly at yu
}

TEST(RockCurve, ShapeScalesWithStrengthAndWidth) {
  // yu = 0.0024·b whatever c; every p is proportional to c.
  const auto weak = rock_points(2.0, 0.6);
  const auto strong = rock_points(20.0, 0.6);
  EXPECT_DOUBLE_EQ(weak.yu, 0.0024 * 0.6);
  for (std::size_t j = 0; j < 17; ++j) EXPECT_NEAR(strong.p[j], 10.0 * weak.p[j], 1e-12);
  EXPECT_DOUBLE_EQ(weak.p[16], 0.6 * 2.0);
}

}  // namespace
}  // namespace lumbor::soil

// ---- the family in a generation -------------------------------------------------

namespace lumbor::soil {
namespace {

using testing::layer;
using testing::SoilCase;

TEST(RockInGeneration, HalfTheStrengthOnBothSides) {
  // Rock of compressive strength 8000 below soft clay; excavation at 2 m.
  SoilCase soil({layer(1, 4.0, {17, 20, 0, 0.01, 0, 0}), layer(6, 8.0, {22, 8000, 0, 0, 0, 0})},
                2.0, 48, 0.25);
  const Generation g = generate_curves(soil.input);
  ASSERT_TRUE(g.complete());
  ASSERT_EQ(g.curves.size(), 10u);
  const GeneratedCurve& curve = g.curves[7];  // 4 m below the excavation
  const auto& front = std::get<RockProperties>(curve.excavation.curve.properties);
  const auto& back = std::get<RockProperties>(curve.backfill.curve.properties);
  EXPECT_TRUE(front.excavation_side);
  EXPECT_FALSE(back.excavation_side);
  EXPECT_DOUBLE_EQ(front.depth, 4.0);
  EXPECT_DOUBLE_EQ(back.depth, 6.0);
  EXPECT_DOUBLE_EQ(front.c, 4000.0);
  EXPECT_DOUBLE_EQ(back.c, 4000.0);
  // b·c = 0.6·4000 from yu = 0.0024·0.6 on.
  EXPECT_NEAR(curve.backfill.curve.p[16], 2400.0, 1e-9);
  EXPECT_NEAR(curve.excavation.curve.y[15], 0.00144, 1e-15);
}

TEST(RockInGeneration, ZeroStrengthStopsAtTheFirstCurve) {
  SoilCase soil({layer(1, 4.0, {17, 20, 0, 0.01, 0, 0}), layer(6, 8.0, {22, 0, 0, 0, 0, 0})}, 2.0,
                48, 0.25);
  const Generation g = generate_curves(soil.input);
  ASSERT_TRUE(g.stop.has_value());
  EXPECT_EQ(g.stop->limit, ProfileLimit::RockStrength);
  ASSERT_EQ(g.curves.size(), 6u);
  EXPECT_EQ(g.curves[5].sides, 0);
}

}  // namespace
}  // namespace lumbor::soil
