// Stiff clay without free water: the ultimate resistance in its three forms and
// the fourth-root curve, static and cyclic, against the published criterion.
#include "soil/stiff_clay_dry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <variant>

#include "soil/family.h"
#include "soil/py_generation.h"
#include "soil_fixture.h"

namespace lumbor::soil {
namespace {

void ExpectRelNear(double expected, double actual, double rel = 1e-12) {
  EXPECT_NEAR(actual, expected, rel * std::max(1.0, std::abs(expected)));
}

// A 24-in pile at 48 in: c = 10, ca = 8, gamma = 0.04, eps50 = 0.005, so
// y50 = 2.5·0.005·24 = 0.3 in.
StiffClayDrySide Pile() {
  StiffClayDrySide s;
  s.c = 10.0;
  s.ca = 8.0;
  s.gamma_a = 0.04;
  s.y50 = 0.3;
  s.b = 24.0;
  s.x = 48.0;
  s.Dp = 48.0;
  s.r = 2.0;
  return s;
}

TEST(StiffClayDryUltimate, WedgeDeepFlowAndContinuousWall) {
  // Wedge: 3·8·24 + 0.04·24·48 + 0.5·8·48 = 576 + 46.08 + 192.
  const double wedge = 814.08;
  struct Case {
    std::string name;
    void (*edit)(StiffClayDrySide&);
    double pu;
  };
  const Case cases[] = {
      {"wedge governs", [](StiffClayDrySide&) {}, wedge},
      {"deep flow 9cb governs", [](StiffClayDrySide& s) { s.x = 480.0; }, 9 * 10 * 24.0},
      {"slope divides the wedge", [](StiffClayDrySide& s) { s.theta = std::atan(0.6); },
       wedge / 1.6},
      {"no slope on the backfill side",
       [](StiffClayDrySide& s) {
         s.theta = std::atan(0.6);
         s.excavation_side = false;
       },
       wedge},
      // (0.04·48 + 20)·24 = 526.08
      {"continuous wall, excavation side", [](StiffClayDrySide& s) { s.r = 1.05; }, 526.08},
      {"continuous wall, backfill side",
       [](StiffClayDrySide& s) {
         s.r = 1.0;
         s.excavation_side = false;
         s.sigma_v = 12.5;
       },
       32.5 * 24.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = Pile();
    c.edit(s);
    ExpectRelNear(c.pu, stiff_clay_dry_points(s).pu);
  }
}

const double kFractions[14] = {0.00001, 0.00005, 0.0001, 0.0005, 0.001, 0.005, 0.01,
                               0.025,   0.05,    0.075,  0.1,    0.25,  0.5,   1.0};

TEST(StiffClayDryStatic, FourthRootToSixteenY50ThenPlateau) {
  const auto curve = stiff_clay_dry_points(Pile());
  const double pu = 814.08, y50 = 0.3;
  EXPECT_EQ(curve.y[0], 0.0);
  EXPECT_EQ(curve.p[0], 0.0);
  for (std::size_t i = 0; i < 14; ++i) {
    SCOPED_TRACE(i + 2);
    // y = f·16·y50, so (y/y50)^0.25 = (16 f)^0.25 = 2 f^0.25.
    ExpectRelNear(kFractions[i] * 16 * y50, curve.y[i + 1]);
    ExpectRelNear(pu * std::pow(kFractions[i], 0.25), curve.p[i + 1]);
  }
  // By hand: at 8·y50 the curve stands at 0.5·8^0.25·pu = 0.840896·814.08 = 684.55.
  EXPECT_NEAR(curve.p[13], 684.55, 0.01);
  ExpectRelNear(pu, curve.p[14]);  // 16·y50: 0.5·16^0.25 = 1
  ExpectRelNear(18 * y50, curve.y[15]);
  ExpectRelNear(20 * y50, curve.y[16]);
  EXPECT_EQ(curve.p[15], pu);
  EXPECT_EQ(curve.p[16], pu);
  // The initial modulus at 1e-14: 0.5·pu·(1e-14/y50)^0.25 / 1e-14.
  ExpectRelNear(0.5 * pu * std::pow(1e-14 / y50, 0.25) / 1e-14, curve.initial_modulus, 1e-9);
}

TEST(StiffClayDryCyclic, OneCycleIsTheStaticCurve) {
  auto s = Pile();
  const auto static_curve = stiff_clay_dry_points(s);
  s.cyclic = true;
  s.cycles = 1.0;
  const auto cyclic = stiff_clay_dry_points(s);
  for (std::size_t i = 0; i < 15; ++i) {
    SCOPED_TRACE(i + 1);
    ExpectRelNear(static_curve.y[i], cyclic.y[i]);
    ExpectRelNear(static_curve.p[i], cyclic.p[i]);
  }
}

TEST(StiffClayDryCyclic, HundredCyclesStretchTheDeflections) {
  auto s = Pile();
  s.cyclic = true;
  s.cycles = 100.0;  // log10 N = 2: pu is reached at y50·(16 + 19.2) = 10.56 in
  const auto curve = stiff_clay_dry_points(s);
  const double pu = 814.08, y50 = 0.3;
  const double ye = 1.25 * y50 * 35.2;  // 13.2 in
  ExpectRelNear(ye, curve.y[16]);
  ExpectRelNear((16 * y50 + ye) / 2, curve.y[15]);
  for (std::size_t i = 0; i < 14; ++i) {
    SCOPED_TRACE(i + 2);
    // p = pu·(y/(35.2·y50))^0.25 with y = f·16·y50.
    const double f = kFractions[i];
    ExpectRelNear(std::min(pu, pu * std::pow(f * 16 / 35.2, 0.25)), curve.p[i + 1]);
  }
  // (16·0.3 + 13.2)/2 = 9 in lies short of 10.56 in; 13.2 in lies beyond.
  ExpectRelNear(pu * std::pow(9.0 / 10.56, 0.25), curve.p[15]);
  EXPECT_EQ(curve.p[16], pu);
}

}  // namespace
}  // namespace lumbor::soil

// ---- the family in a generation -------------------------------------------------

namespace lumbor::soil {
namespace {

using testing::layer;
using testing::SoilCase;

// Soft clay down to 4 m, then stiff clay whose strength grows from 40 to 80 kPa
// down to 8 m; the excavation at 2 m, so the stiff clay lies 2 to 6 m below it.
struct Layered : SoilCase {
  explicit Layered(int stiff_type)
      : SoilCase(
            {layer(1, 4.0, {17, 20, 0, 0.01, 0, 0}),
             layer(stiff_type, 8.0, {18, 40, 0, 0.005, 50000, 0}, {18, 80, 0, 0.005, 50000, 0})},
            2.0, 48, 0.25) {}
};

TEST(StiffClayAverageStrength, RunningMeanOverTheLayersCurves) {
  for (const int type : {2, 3}) {
    SCOPED_TRACE(type);
    Layered soil(type);
    const Generation g = generate_curves(soil.input);
    ASSERT_TRUE(g.complete()) << g.input_error.value_or("stopped");
    ASSERT_EQ(g.curves.size(), 10u);
    // Curves of the stiff clay at 2.01, 3, 4, 5 and 5.99 m; c = 40 + 10·(D - 2).
    // The trapezoids of a linear strength add up to the mean of its two ends.
    const double depths[5] = {2.01, 3.0, 4.0, 5.0, 5.99};
    for (std::size_t i = 0; i < 5; ++i) {
      const double D = depths[i];
      const double c = 40 + 10 * (D - 2), expected = (40.1 + c) / 2;
      for (const GeneratedSide* side : {&g.curves[5 + i].excavation, &g.curves[5 + i].backfill}) {
        const auto& p = std::get<StiffClayProperties>(side->curve.properties);
        EXPECT_NEAR(p.c, c, 1e-9) << D;
        EXPECT_NEAR(p.c_average, expected, 1e-9) << D;
        EXPECT_EQ(p.free_water, type == 2);
      }
    }
  }
}

TEST(StiffClayAverageStrength, FirstLayerAveragesFromItsTop) {
  SoilCase soil({layer(3, 8.0, {18, 40, 0, 0.005, 0, 0}, {18, 100, 0, 0.005, 0, 0})}, 2.0, 48,
                0.25);
  const Generation g = generate_curves(soil.input);
  ASSERT_TRUE(g.complete());
  // Below the excavation at 2 m the layer runs 6 m, its given top value at the
  // excavation surface: c(D) = 40 + 10·D. The layer mean from its top down to
  // the third curve at D = 3 m: (40 + 70)/2.
  const auto& p = std::get<StiffClayProperties>(g.curves[2].excavation.curve.properties);
  EXPECT_NEAR(p.c, 70.0, 1e-9);
  EXPECT_NEAR(p.c_average, 55.0, 1e-9);
}

TEST(StiffClayDryData, CyclesAndStrainFactor) {
  struct Case {
    const char* name;
    int KSTAT;
    double NCYC, E50;
    const char* error;  // nullptr when the curves are generated
  } cases[] = {
      {"static ignores the cycles", 1, 0.0, 0.005, nullptr},
      {"cyclic without a count takes 100 cycles", 0, 0.0, 0.005, nullptr},
      {"a fraction of a cycle", 0, 0.5, 0.005,
       "ERROR -- SOIL LAYER 2 (STIFF CLAY WITHOUT FREE WATER): THE NUMBER OF LOAD CYCLES MUST BE "
       "AT LEAST 1"},
      {"no strain factor", 1, 0.0, 0.0,
       "ERROR -- SOIL LAYER 2 (STIFF CLAY WITHOUT FREE WATER) HAS NO STRAIN FACTOR E50 ABOVE 0 AT "
       "A CURVE DEPTH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoilCase soil({layer(1, 4.0, {17, 20, 0, 0.01, 0, 0}), layer(3, 8.0, {18, 40, 0, c.E50, 0, 0})},
                  2.0, 48, 0.25);
    soil.soil.KSTAT = c.KSTAT;
    soil.soil.NCYC = c.NCYC;
    const Generation g = generate_curves(soil.input);
    if (c.error != nullptr) {
      ASSERT_TRUE(g.input_error.has_value());
      EXPECT_EQ(*g.input_error, c.error);
      continue;
    }
    ASSERT_TRUE(g.complete());
    // The last point: 1.25·y50·(16 + 9.6·log10 N) with y50 = 2.5·0.005·0.6 (WP).
    const double y50 = 2.5 * 0.005 * 0.6, N = c.KSTAT == 1 ? 1.0 : 100.0;
    EXPECT_NEAR(g.curves[5].excavation.curve.y[16], 1.25 * y50 * (16 + 9.6 * std::log10(N)), 1e-12);
  }
}

}  // namespace
}  // namespace lumbor::soil

namespace lumbor::soil {
namespace {

// The running resistance that a layer hands to the layers below: the
// trapezoids of the ultimate resistance between its curves. Under static
// loading the last point of a stiff clay curve without free water and of a
// silt curve stands at pu, so the sum can be taken from the points.
TEST(RunningResistance, TrapezoidsOfTheUltimateResistance) {
  struct Case {
    const char* name;
    common::SoilValues values;
    int type;
    Family family;
    bool adds_the_rest_of_the_layer;  // silt, like sand, counts pu down to the layer bottom
  } cases[] = {
      {"stiff clay without free water", {18, 40, 0, 0.005, 0, 0}, 3, &stiff_clay_dry_curve, false},
      {"silt", {18, 5, 30, 0, 1e6, 0}, 5, &silt_curve, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoilCase soil({layer(c.type, 8.0, c.values)}, 2.0, 48, 0.25);
    soil.soil.WA = 2.0;  // soldier piles: the wedge and flow resistances govern
    const EffectiveSoil e = soil.effective();
    CurveState state;
    double expected = 0.0, previous_pu = 0.0;
    for (std::size_t k = 0; k < e.curve_depths.size(); ++k) {
      CurveRequest r;
      r.profiles = &e.profiles;
      r.D = e.curve_depths[k];
      r.XEXC = 2.0;
      r.b = r.w = 0.6;
      r.spacing_ratio = 2.0 / 0.6;
      r.first_in_layer = k == 0;
      r.last_in_layer = k + 1 == e.curve_depths.size();
      r.previous_depth = k > 0 ? e.curve_depths[k - 1] : 0.0;
      const SideCurve curve = c.family(r, state);
      const double pu = curve.p[16];
      if (k > 0) expected += 0.5 * (previous_pu + pu) * (r.D - r.previous_depth);
      if (r.last_in_layer && c.adds_the_rest_of_the_layer) expected += pu * (6.0 - r.D);
      previous_pu = pu;
    }
    EXPECT_GT(expected, 0.0);
    EXPECT_NEAR(state.running_resistance, expected, 1e-9 * expected);
  }
}

}  // namespace
}  // namespace lumbor::soil
