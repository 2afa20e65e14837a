// Stiff clay without free water: the ultimate resistance in its three forms and
// the fourth-root curve, static and cyclic, against the published criterion.
#include "soil/stiff_clay_dry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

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
    ExpectRelNear(c.pu, stiff_clay_dry_curve(s).pu);
  }
}

const double kFractions[14] = {0.00001, 0.00005, 0.0001, 0.0005, 0.001, 0.005, 0.01,
                               0.025,   0.05,    0.075,  0.1,    0.25,  0.5,   1.0};

TEST(StiffClayDryStatic, FourthRootToSixteenY50ThenPlateau) {
  const auto curve = stiff_clay_dry_curve(Pile());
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
  const auto static_curve = stiff_clay_dry_curve(s);
  s.cyclic = true;
  s.cycles = 1.0;
  const auto cyclic = stiff_clay_dry_curve(s);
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
  const auto curve = stiff_clay_dry_curve(s);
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
