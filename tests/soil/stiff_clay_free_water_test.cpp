// Stiff clay with free water: the As and Ac tables, the ultimate resistance in
// its three forms, and the static and cyclic curves against the published
// criterion worked out point by point from the step fractions.
#include "soil/stiff_clay_free_water.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "soil/py_generation.h"
#include "soil_fixture.h"

namespace lumbor::soil {
namespace {

void ExpectRelNear(double expected, double actual, double rel = 1e-12) {
  EXPECT_NEAR(actual, expected, rel * std::max(1.0, std::abs(expected)));
}

struct TableCase {
  const char* name;
  double x_over_b, As, Ac;
};

TEST(StiffClayFreeWaterTables, FactorsAgainstDepth) {
  const TableCase cases[] = {
      {"surface", 0.0, 0.223, 0.2},
      {"halfway to the first node", 0.5, (0.223 + 0.46) / 2, (0.2 + 0.29) / 2},
      {"second node", 2.0, 0.55, 0.3},
      {"between 3 and 4", 3.25, 0.59 + 0.25 * 0.01, 0.3},
      {"beyond the last node", 9.0, 0.6, 0.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRelNear(c.As, stiff_clay_As(c.x_over_b));
    ExpectRelNear(c.Ac, stiff_clay_Ac(c.x_over_b));
  }
}

// A 24-in soldier pile at 48 in in stiff clay: c = 10, ca = 8, gamma = 0.04,
// eps50 = 0.005 (y50 = 0.12 in), Dp/b = 2 so As = 0.55 and Ac = 0.3.
StiffClayFreeWaterSide Pile() {
  StiffClayFreeWaterSide s;
  s.c = 10.0;
  s.ca = 8.0;
  s.gamma_a = 0.04;
  s.y50 = 0.12;
  s.b = 24.0;
  s.x = 48.0;
  s.Dp = 48.0;
  s.k = 1000.0;
  s.r = 2.0;
  return s;
}

struct UltimateCase {
  std::string name;
  StiffClayFreeWaterSide side;
  double pc;
};

StiffClayFreeWaterSide With(StiffClayFreeWaterSide s, void (*edit)(StiffClayFreeWaterSide&)) {
  edit(s);
  return s;
}

TEST(StiffClayFreeWaterUltimate, WedgeDeepFlowAndContinuousWall) {
  // Wedge: (2·8 + 0.04·48)·24 + 2.83·8·48 = 430.08 + 1086.72.
  const double wedge = 1516.8;
  const UltimateCase cases[] = {
      {"wedge governs", Pile(), wedge},
      {"deep flow 11cb governs", With(Pile(), [](StiffClayFreeWaterSide& s) { s.x = 480.0; }),
       11 * 10 * 24.0},
      {"slope divides the wedge on the excavation side",
       With(Pile(), [](StiffClayFreeWaterSide& s) { s.theta = std::atan(0.25); }), wedge / 1.25},
      {"slope ignored on the backfill side",
       With(Pile(),
            [](StiffClayFreeWaterSide& s) {
              s.theta = std::atan(0.25);
              s.excavation_side = false;
            }),
       wedge},
      // (2·10 + 0.04·48)·24 = 526.08, whatever the wedge.
      {"continuous wall, excavation side",
       With(Pile(), [](StiffClayFreeWaterSide& s) { s.r = 1.0; }), 526.08},
      {"continuous wall, backfill side uses the overburden",
       With(Pile(),
            [](StiffClayFreeWaterSide& s) {
              s.r = 1.0;
              s.excavation_side = false;
              s.sigma_v = 30.0;
            }),
       (20.0 + 30.0) * 24.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRelNear(c.pc, stiff_clay_free_water_points(c.side).pc);
  }
}

TEST(StiffClayFreeWaterStatic, PublishedCurvePointByPoint) {
  const auto curve = stiff_clay_free_water_points(Pile());
  const double pc = 1516.8, As = 0.55, y50 = 0.12;
  const double steps[17] = {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6, 10, 14, 18, 200};
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(i + 1);
    const double s = steps[i];  // y = s·As·y50, so y/y50 = s·As
    double p = 0.0;
    if (s <= 1) {
      p = 0.5 * pc * std::sqrt(s * As);
    } else if (s <= 6) {
      p = 0.5 * pc * std::sqrt(s * As) - 0.055 * pc * std::pow(s - 1, 1.25);
    } else if (s <= 18) {
      p = 0.5 * pc * std::sqrt(6 * As) - 0.411 * pc - 0.0625 * pc * (s - 6) * As;
    } else {
      p = 0.5 * pc * std::sqrt(6 * As) - 0.411 * pc - 0.75 * As * pc;
    }
    ExpectRelNear(s * As * y50, curve.y[static_cast<std::size_t>(i)]);
    ExpectRelNear(p, curve.p[static_cast<std::size_t>(i)], 1e-11);
  }
  // By hand: at As·y50 the curve stands at 0.5·1516.8·sqrt(0.55) = 758.4·0.74162 = 562.444.
  EXPECT_NEAR(curve.p[2], 562.444, 1e-3);
}

TEST(StiffClayFreeWaterStatic, ContinuousAtAsY50AndFallsAfterSixAsY50) {
  const auto s = Pile();
  const auto curve = stiff_clay_free_water_points(s);
  const double pc = curve.pc, As = curve.As, y50 = s.y50;
  // The softening term vanishes at As·y50: the branch just beyond meets the first.
  const double y = As * y50 * (1 + 1e-9);
  const double beyond =
      pc * (0.5 * std::sqrt(y / y50) - 0.055 * std::pow(y / (As * y50) - 1, 1.25));
  EXPECT_NEAR(beyond, curve.p[2], 1e-5);
  // Between 10·As·y50 (point 14) and 18·As·y50 (point 16) the fall is 0.0625·pc/y50 per unit y.
  const double slope = (curve.p[15] - curve.p[13]) / (curve.y[15] - curve.y[13]);
  ExpectRelNear(-0.0625 * pc / y50, slope, 1e-10);
  // The residual is reached at 18·As·y50 and kept.
  EXPECT_NEAR(curve.p[15], curve.p[16], 1e-9);
  EXPECT_LT(curve.p[16], curve.p[12]);
}

TEST(StiffClayFreeWaterCyclic, BellThenFall) {
  auto s = Pile();
  s.cyclic = true;
  const auto curve = stiff_clay_free_water_points(s);
  const double pc = 1516.8, Ac = 0.3, As = 0.55, y50 = 0.12, yp = 4.1 * As * y50;
  const double steps[17] = {0,    0.05, 0.10, 0.15, 0.20, 0.25, 0.30, 0.35, 0.40,
                            0.45, 0.50, 0.55, 0.60, 1.0,  1.4,  1.8,  20};
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(i + 1);
    const double t = steps[i];
    double p = 0.0;
    if (t <= 0.6) {
      p = Ac * pc * (1 - std::pow(std::abs(t - 0.45) / 0.45, 2.5));
    } else if (t <= 1.8) {
      p = 0.936 * Ac * pc - 0.085 * pc * (t - 0.6) * yp / y50;
    } else {
      p = 0.936 * Ac * pc - 0.102 * pc * yp / y50;
    }
    ExpectRelNear(t * yp, curve.y[static_cast<std::size_t>(i)]);
    ExpectRelNear(p, curve.p[static_cast<std::size_t>(i)], 1e-11);
  }
  EXPECT_EQ(curve.p[0], 0.0);          // 1 − 1 = 0 at the origin
  ExpectRelNear(Ac * pc, curve.p[9]);  // the top of the bell at 0.45·yp
}

TEST(StiffClayFreeWaterCap, InitialModulusLimitsThePoints) {
  auto s = Pile();
  s.k = 20.0;  // k·x = 960: the line 960·y lies under the curve near the origin
  const auto curve = stiff_clay_free_water_points(s);
  // Point 2 at 0.5·As·y50 = 0.033: 0.5·1516.8·sqrt(0.275) = 397.7 > 960·0.033 = 31.68.
  ExpectRelNear(960.0 * 0.033, curve.p[1]);
  for (std::size_t i = 0; i < 17; ++i) EXPECT_LE(curve.p[i], 960.0 * curve.y[i] * (1 + 1e-15));
  s.cyclic = true;
  const auto cyclic = stiff_clay_free_water_points(s);
  ExpectRelNear(960.0 * cyclic.y[1], cyclic.p[1]);
}

// The running resistance counts pc times the fraction that remains at large
// deflection: the residual of each curve.
TEST(StiffClayFreeWaterShape, IsTheResidualFraction) {
  for (const bool cyclic : {false, true}) {
    SCOPED_TRACE(cyclic ? "cyclic" : "static");
    auto s = Pile();
    s.cyclic = cyclic;
    const auto curve = stiff_clay_free_water_points(s);
    // The factors are rounded: 1.225·sqrt(As) stands for 0.5·sqrt(6·As) = 1.22474·sqrt(As)
    // in the static residual, 0.418·As for 0.102·4.1·As = 0.4182·As in the cyclic one.
    EXPECT_NEAR(curve.p[16] / curve.pc, stiff_clay_free_water_shape(curve.As, curve.Ac, cyclic),
                cyclic ? 0.0002 * curve.As + 1e-12 : 0.0003 * std::sqrt(curve.As));
  }
}

}  // namespace
}  // namespace lumbor::soil

// ---- the family in a generation -------------------------------------------------

namespace lumbor::soil {
namespace {

using testing::layer;
using testing::SoilCase;

TEST(StiffClayFreeWaterInGeneration, DataItCannotUse) {
  struct Case {
    const char* name;
    double E50, KPY;
    const char* error;
  } cases[] = {
      {"no subgrade modulus", 0.005, 0.0,
       "ERROR -- SOIL LAYER 1 (STIFF CLAY WITH FREE WATER) HAS NO SUBGRADE MODULUS KPY ABOVE 0"},
      {"no strain factor", 0.0, 50000.0,
       "ERROR -- SOIL LAYER 1 (STIFF CLAY WITH FREE WATER) HAS NO STRAIN FACTOR E50 ABOVE 0 AT A "
       "CURVE DEPTH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoilCase soil({layer(2, 8.0, {18, 60, 0, c.E50, c.KPY, 0})}, 2.0, 48, 0.25);
    const Generation g = generate_curves(soil.input);
    ASSERT_TRUE(g.input_error.has_value());
    EXPECT_EQ(*g.input_error, c.error);
  }
}

TEST(StiffClayFreeWaterInGeneration, ContinuousWallBehindUsesTheOverburden) {
  // A continuous wall (WA = WP) in stiff clay of c = 60 and unit weight 18 from
  // the top of the wall; the excavation at 2 m. Behind the wall at the third
  // curve (3 m below the excavation, 5 m from the top) the overburden is 18·5.
  SoilCase soil({layer(2, 8.0, {18, 60, 0, 0.005, 1e7, 0})}, 2.0, 48, 0.25);
  const Generation g = generate_curves(soil.input);
  ASSERT_TRUE(g.complete());
  const SideCurve& back = g.curves[2].backfill.curve;
  // pc = (2·60 + 90)·0.6 = 126; the static residual 0.5·sqrt(6·As) - 0.411 -
  // 0.75·As times pc, with As at Dp/b = 5/0.6 (beyond the table: 0.6).
  const double As = 0.6;
  EXPECT_NEAR(back.p[16], 126.0 * (0.5 * std::sqrt(6 * As) - 0.411 - 0.75 * As), 1e-9);
}

}  // namespace
}  // namespace lumbor::soil

namespace lumbor::soil {
namespace {

// The equivalent depth of a layer of stiff clay below free water: its own
// resistance 2·ca·b + (gamma·b + 2.83·ca)·x times the residual fraction of the
// curve, summed over 40 steps down to xr where the wedge meets 11·c·b, and the
// deep value beyond. b = w = 1, c = 50, ca = 40, gamma = 10, static loading:
// xr = (550 - 80)/(10 + 113.2) = 3.81494.
TEST(StiffClayFreeWaterEquivalentDepth, WithinTheFirstStepAndBeyondTheWedge) {
  EquivalentDepthInput in;
  in.b = in.w = 1.0;
  in.c = 50.0;
  in.c_average = 40.0;
  in.gamma_average = 10.0;
  const double xr = 470.0 / 123.2, step = xr / 40;
  const auto shape = [](double x) {  // As at x/w, between the nodes 0 and 1 or 3 and 4
    const double As = x < 1 ? 0.223 + 0.237 * x : 0.59 + 0.01 * (x - 3);
    return 1.225 * std::sqrt(As) - 0.411 - 0.75 * As;
  };
  // A small target is met inside the first step, by linear interpolation in it.
  const double first = (80 + 123.2 * step) * step * shape(step);
  in.target = 0.25 * first;
  EXPECT_NEAR(equivalent_depth(SoilType::StiffClayWithFreeWater, in), 0.25 * step, 1e-12);
  // Beyond xr every unit of depth adds 11·c·b times the shape at xr (As =
  // 0.59815 there), so two targets beyond it lie that far apart.
  in.target = 1e5;
  const double a = equivalent_depth(SoilType::StiffClayWithFreeWater, in);
  in.target = 1e5 + 1000;
  const double b = equivalent_depth(SoilType::StiffClayWithFreeWater, in);
  EXPECT_GT(a, xr);
  EXPECT_NEAR(b - a, 1000 / (550 * shape(xr)), 1e-9);
}

}  // namespace
}  // namespace lumbor::soil
