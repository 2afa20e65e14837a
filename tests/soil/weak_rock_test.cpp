// Weak rock: the strength reduction by RQD, the two branches of the ultimate
// resistance and initial modulus with the depth into rock, and the curve
// against the published criterion worked out by hand.
#include "soil/weak_rock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <variant>

#include "soil/py_generation.h"
#include "soil_fixture.h"

namespace lumbor::soil {
namespace {

// A 24-in socket: qa = 1000, krm = 0.0005 (yrm = 0.012 in), Eir = 1e4.
WeakRockSide Socket(double RQD, double xr) {
  WeakRockSide s;
  s.qa = 1000.0;
  s.RQD = RQD;
  s.krm = 0.0005;
  s.Eir = 1e4;
  s.b = 24.0;
  s.xr = xr;
  return s;
}

TEST(WeakRockStrength, ReductionByRqdAndDepthIntoRock) {
  struct Case {
    const char* name;
    double RQD, xr, alpha, pur, Mir;
  };
  const Case cases[] = {
      // Shallow: pur = alpha·qa·(b + 1.4·xr), Mir = (100 + 400·xr/(3b))·Eir.
      {"RQD 0 at xr = 10", 0, 10, 1.0, 1000 * 38.0, (100 + 4000.0 / 72) * 1e4},
      {"RQD 100 at xr = 10", 100, 10, 1.0 / 3, 1000 * 38.0 / 3, (100 + 4000.0 / 72) * 1e4},
      {"RQD 75", 75, 0, 0.5, 0.5 * 1000 * 24, 100 * 1e4},
      // At xr = 3b both branches give 5.2·alpha·qa·b and 500·Eir.
      {"xr = 3b", 0, 72, 1.0, 5.2 * 1000 * 24, 500 * 1e4},
      {"deep", 50, 500, 2.0 / 3, 5.2 * 1000 * 24 * 2 / 3, 500 * 1e4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto curve = weak_rock_points(Socket(c.RQD, c.xr));
    EXPECT_NEAR(curve.alpha_r, c.alpha, 1e-15);
    EXPECT_NEAR(curve.pur, c.pur, 1e-9 * c.pur);
    EXPECT_NEAR(curve.Mir, c.Mir, 1e-9 * c.Mir);
  }
  // Just past 3b the deep branch takes over with the same values.
  const auto at = weak_rock_points(Socket(0, 72));
  const auto past = weak_rock_points(Socket(0, 72.000001));
  EXPECT_NEAR(at.pur, past.pur, 1e-6 * at.pur);
  EXPECT_NEAR(at.Mir, past.Mir, 1e-6 * at.Mir);
}

TEST(WeakRockCurve, InitialLineThenFourthRoot) {
  // RQD 0, xr = 10: pur = 38000, Mir = 1.555556e6, yrm = 0.012.
  // yA = (19000/(0.012^0.25·1.555556e6))^(4/3) = (19000/514850)^(4/3) = 0.0122866:
  // the points up to yrm lie on the initial line, the last three on the curve.
  const auto curve = weak_rock_points(Socket(0, 10));
  EXPECT_NEAR(curve.yrm, 0.012, 1e-15);
  EXPECT_NEAR(curve.yA, 0.0122866, 1e-7);
  const double multiples[17] = {0.0005, 0.001, 0.003, 0.006, 0.009, 0.02, 0.04, 0.06, 0.08,
                                0.1,    0.25,  0.5,   0.75,  1.0,   4.0,  8.0,  12.0};
  const double Mir = (100 + 4000.0 / 72) * 1e4;
  for (std::size_t i = 0; i < 17; ++i) {
    SCOPED_TRACE(i + 1);
    const double y = multiples[i] * 0.012;
    EXPECT_NEAR(curve.y[i], y, 1e-15);
    const double p = i < 14 ? Mir * y : 19000.0 * std::pow(multiples[i], 0.25);
    EXPECT_NEAR(curve.p[i], p, 1e-9 * p);
  }
  // The last point, 12·yrm: 0.5·12^0.25·pur = 0.9306·pur; no point reaches pur.
  EXPECT_NEAR(curve.p[16] / curve.pur, 0.9306, 1e-4);
  EXPECT_LT(*std::max_element(curve.p.begin(), curve.p.end()), curve.pur);
}

TEST(WeakRockCurve, StiffRockMeetsTheCurveEarly) {
  // Eir = 1e7 makes Mir 1000 times larger: yA = 0.0122866/1000^(4/3) = 1.22866e-6,
  // below the first point, so every point lies on the fourth-root curve.
  auto s = Socket(0, 10);
  s.Eir = 1e7;
  const auto curve = weak_rock_points(s);
  EXPECT_NEAR(curve.yA, 1.22866e-6, 1e-11);
  for (std::size_t i = 0; i < 17; ++i) {
    EXPECT_NEAR(curve.p[i], 19000.0 * std::pow(curve.y[i] / 0.012, 0.25), 1e-9 * curve.p[i]);
  }
}

TEST(WeakRockCurve, ZeroStrengthGivesAZeroCurve) {
  auto s = Socket(0, 10);
  s.qa = 0.0;
  const auto curve = weak_rock_points(s);
  for (std::size_t i = 0; i < 17; ++i) EXPECT_EQ(curve.p[i], 0.0);
}

}  // namespace
}  // namespace lumbor::soil

// ---- the family in a generation -------------------------------------------------

namespace lumbor::soil {
namespace {

using testing::layer;
using testing::SoilCase;

// Soft clay down to 4 m, rock from 4 to 6 m, weak rock below: the excavation at
// 2 m, a 1-m wide element. Weak rock: qu = 2000, krm = 0.0005, Eir = 1e5, RQD
// from 30 at its top to 90 at its bottom (10 m).
struct RockSocket : SoilCase {
  explicit RockSocket(double qu_weak = 2000.0)
      : SoilCase(
            {layer(1, 4.0, {17, 20, 0, 0.01, 0, 0}), layer(6, 6.0, {22, 8000, 0, 0, 0, 0}),
             layer(7, 10.0, {22, qu_weak, 0, 0.0005, 1e5, 30}, {22, qu_weak, 0, 0.0005, 1e5, 90})},
            2.0, 48, 0.25) {
    soil.WA = soil.WP = 1.0;
  }
};

TEST(WeakRockInGeneration, DepthIntoRockCountsTheRockAbove) {
  RockSocket socket;
  const Generation g = generate_curves(socket.input);
  ASSERT_TRUE(g.complete());
  ASSERT_EQ(g.curves.size(), 15u);
  // The weak rock's first curve at 4.01 m below the excavation lies 0.01 m into
  // it and 2.01 m into rock (the rock layer above is 2 m): xr = 2.01 < 3b = 3, so
  // pur = alpha·qa·(b + 1.4·xr) = (1 - 30.15/150)·2000·3.814 (RQD at 0.01 m into
  // a layer of 4 m is 30 + 60·0.01/4 = 30.15).
  const GeneratedSide& side = g.curves[10].excavation;
  const auto& p = std::get<WeakRockProperties>(side.curve.properties);
  EXPECT_NEAR(p.RQD, 30.15, 1e-9);
  EXPECT_NEAR(p.qu, 2000.0, 1e-9);
  EXPECT_NEAR(p.krm, 0.0005, 1e-15);
  EXPECT_NEAR(p.Eir, 1e5, 1e-9);
  const double pur = (1 - 30.15 / 150) * 2000 * (1 + 1.4 * (2.01 + 1e-8));
  // The last point, at 12·yrm = 0.006 m, is on the fourth-root curve.
  EXPECT_NEAR(side.curve.y[16], 12 * 0.0005, 1e-15);
  EXPECT_NEAR(side.curve.p[16], 0.5 * std::pow(12.0, 0.25) * pur, 1e-9 * pur);
  // Behind the wall the same rock at the same depth gives the same curve.
  EXPECT_EQ(g.curves[10].backfill.curve.p, side.curve.p);
  // Deeper, xr = 2 + 3.99 > 3b: the deep branch 5.2·alpha·qa·b (RQD 89.85).
  const GeneratedSide& deep = g.curves[14].excavation;
  EXPECT_NEAR(deep.curve.p[16], 0.5 * std::pow(12.0, 0.25) * 5.2 * (1 - 89.85 / 150) * 2000, 1e-6);
}

TEST(WeakRockInGeneration, ZeroStrengthStopsAtTheSecondCurve) {
  RockSocket socket(0.0);
  const Generation g = generate_curves(socket.input);
  ASSERT_TRUE(g.stop.has_value());
  EXPECT_EQ(g.stop->limit, ProfileLimit::RockStrength);
  EXPECT_STREQ(stop_code(g.stop->limit), "");
  // The rock and soft clay curves, the weak rock's first curve on both sides,
  // and the second curve opened but not computed.
  ASSERT_EQ(g.curves.size(), 12u);
  EXPECT_EQ(g.curves[10].sides, 2);
  EXPECT_EQ(g.curves[11].sides, 0);
  for (double p : g.curves[10].excavation.curve.p) EXPECT_EQ(p, 0.0);
}

TEST(WeakRockInGeneration, DataItCannotUse) {
  struct Case {
    const char* name;
    common::SoilValues top, bottom;
    const char* error;
  } cases[] = {
      {"no strain factor",
       {22, 2000, 0, 0, 1e5, 50},
       {22, 2000, 0, 0, 1e5, 50},
       "ERROR -- SOIL LAYER 1 (WEAK ROCK) HAS NO STRAIN FACTOR KRM ABOVE 0 AT A CURVE DEPTH"},
      {"RQD above 100 at the bottom",
       {22, 2000, 0, 0.0005, 1e5, 90},
       {22, 2000, 0, 0.0005, 1e5, 160},
       "ERROR -- SOIL LAYER 1 (WEAK ROCK): THE RQD MUST LIE BETWEEN 0 AND 100 PERCENT"},
      {"negative RQD",
       {22, 2000, 0, 0.0005, 1e5, -5},
       {22, 2000, 0, 0.0005, 1e5, 50},
       "ERROR -- SOIL LAYER 1 (WEAK ROCK): THE RQD MUST LIE BETWEEN 0 AND 100 PERCENT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoilCase soil({layer(7, 8.0, c.top, c.bottom)}, 2.0, 48, 0.25);
    const Generation g = generate_curves(soil.input);
    ASSERT_TRUE(g.input_error.has_value());
    EXPECT_EQ(*g.input_error, c.error);
  }
  // The limits themselves are valid.
  SoilCase limits({layer(7, 8.0, {22, 2000, 0, 0.0005, 1e5, 0}, {22, 2000, 0, 0.0005, 1e5, 100})},
                  2.0, 48, 0.25);
  EXPECT_TRUE(generate_curves(limits.input).complete());
}

}  // namespace
}  // namespace lumbor::soil
