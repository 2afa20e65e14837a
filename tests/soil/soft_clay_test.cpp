// Soft clay curves against Matlock's criterion, worked out here from its
// published form: pu = min(3 + g*x/c + 0.5*x/b, 9)*c*b, p/pu = 0.5*(y/y50)^(1/3),
// y50 = 2.5*e50*b, the cyclic curve degraded beyond 3*y50.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "soil/family.h"
#include "soil_fixture.h"

namespace lumbor::soil {
namespace {

using testing::layer;
using testing::SoilCase;

const double kFractions[17] = {0.0, 0.00025, 0.0025, 0.0075, 0.02, 0.04, 0.06, 0.10, 0.15,
                               0.225, 0.30, 0.40, 0.50, 0.65, 0.80, 1.0, 1.2};

// Uniform soft clay, c = 20 kPa, 18 kN/m3 above the water table, e50 = 0.01,
// excavation at 2 m, b = 0.6 m.
struct Clay : SoilCase {
  // Type 1 down to 30 m with the same values at top and bottom, excavation at 2 m, 120 increments
  // of 0.25 m. The profiles are kept as a member because every request points at them, so a Clay
  // must outlive its requests.
  Clay() : SoilCase({layer(1, 30.0, {18, 20, 0, 0.01, 0, 0})}, 2.0, 120, 0.25) {
    profiles = effective().profiles;
  }
  // D is measured below the excavation. The backfill cases below expect x = D + 2, counted from
  // the top of the wall. A spacing ratio of 2 keeps the pile formula;
  // ContinuousWallResistanceUsesOverburden sets 1 to switch to the wall form.
  CurveRequest request(double D, Side side) const {
    CurveRequest r;
    r.profiles = &profiles;
    r.D = D;
    r.side = side;
    r.XEXC = 2.0;
    r.b = r.w = 0.6;
    r.spacing_ratio = 2.0;
    r.first_in_layer = true;
    return r;
  }
  Profiles profiles;
};

// Example: x = 1 gives Np = 3 + 0.9 + 0.833 = 4.733 and pu = 4.733·12 = 56.8 kN/m. At x = 10 Np
// would pass 9, so pu = 108.
double matlock_pu(double c, double g, double b, double x) {
  return std::min(3.0 + g * x / c + 0.5 * x / b, 9.0) * c * b;
}

TEST(SoftClay, StaticCurveFollowsTheCubicRootToThePlateau) {
  const Clay clay;
  struct Case {
    const char* name;
    double D;
    Side side;
    double x;  // depth in the formula
  } cases[] = {{"at the surface", 0.0, Side::Excavation, 0.0},
               {"excavation side", 1.0, Side::Excavation, 1.0},
               {"backfill side", 1.0, Side::Backfill, 3.0},
               {"capped at 9", 10.0, Side::Excavation, 10.0}};
  for (const Case& c : cases) {
    CurveState state;
    // A backfill curve is built only after the excavation curve at the same depth has run on the
    // same state.
    if (c.side == Side::Backfill) soft_clay_curve(clay.request(c.D, Side::Excavation), state);
    const SideCurve curve = soft_clay_curve(clay.request(c.D, c.side), state);
    const double pu = matlock_pu(20, 18, 0.6, c.x), y50 = 2.5 * 0.01 * 0.6;
    for (int k = 0; k < 17; ++k) {
      const double y = kFractions[k] * 8 * y50;
      // The first branch holds for points 1 to 16. Only point 17, at 9.6·y50, takes the plateau.
      const double p = y <= 8 * y50 ? 0.5 * pu * std::cbrt(y / y50) : pu;
      EXPECT_NEAR(curve.y[static_cast<std::size_t>(k)], y, 1e-15) << c.name << " point " << k + 1;
      EXPECT_NEAR(curve.p[static_cast<std::size_t>(k)], p, 1e-6 * pu) << c.name << " point " << k + 1;
    }
    // The 16th point, at 8*y50, reaches pu; the 17th lies on the plateau.
    EXPECT_NEAR(curve.p[15], pu, 1e-6 * pu) << c.name;
    EXPECT_DOUBLE_EQ(curve.p[16], pu) << c.name;
  }
  CurveState state;
  const SideCurve top = soft_clay_curve(clay.request(0.0, Side::Excavation), state);
  EXPECT_NEAR(top.p[16], 3 * 20 * 0.6, 1e-12) << "Np = 3 at x = 0";
  const SideCurve deep = soft_clay_curve(clay.request(10.0, Side::Excavation), state);
  EXPECT_NEAR(deep.p[16], 9 * 20 * 0.6, 1e-12) << "Np capped at 9";
}

TEST(SoftClay, CyclicCurveDegradesBeyondThreeY50) {
  const Clay clay;
  const double c = 20, g = 18, b = 0.6, y50 = 2.5 * 0.01 * 0.6;
  // This is where the uncapped Np reaches 9, since 6 = x·(g/c + 0.5/b). That gives 3.46 m, so the
  // case at 1 m is degraded and the case at 5 m is not.
  const double xr = 6 * c * b / (g * b + 0.5 * c);  // 72 / 20.8
  struct Case {
    const char* name;
    double x;
  } cases[] = {{"above the degraded zone's depth", 1.0}, {"below it", 5.0}};
  for (const Case& k : cases) {
    CurveRequest r = clay.request(k.x, Side::Excavation);
    r.cyclic = true;
    CurveState state;
    const SideCurve curve = soft_clay_curve(r, state);
    const double pu = matlock_pu(c, g, b, k.x);
    for (int i = 0; i < 17; ++i) {
      const double y = kFractions[i] * 8 * y50;
      double p = 0.5 * pu * std::cbrt(y / y50);
      if (y > 3 * y50) {
        // From 0.72*pu at 3*y50 straight down to 0.72*pu*x/xr at 15*y50.
        p = k.x >= xr ? 0.72 * pu
                      : 0.72 * pu * (1 - (1 - k.x / xr) * (y / y50 - 3) / 12);
      }
      EXPECT_NEAR(curve.p[static_cast<std::size_t>(i)], p, 1e-6 * pu) << k.name << " point " << i + 1;
    }
  }
}

TEST(SoftClay, SlopeActsOnTheExcavationSideOnly) {
  const Clay clay;
  CurveRequest r = clay.request(1.0, Side::Excavation);
  r.slope = 20.0;
  CurveState state;
  const SideCurve excavation = soft_clay_curve(r, state);
  r.side = Side::Backfill;
  const SideCurve backfill = soft_clay_curve(r, state);
  // 57.2958 converts degrees to radians. tan 20° = 0.364, so the excavation side keeps 0.733 of
  // pu.
  const double factor = 1.0 / (1.0 + std::tan(20.0 / 57.2958));
  EXPECT_NEAR(excavation.p[16], matlock_pu(20, 18, 0.6, 1.0) * factor, 1e-4);
  // The same slope leaves the backfill pu at the undivided Matlock value for x = 3.
  EXPECT_NEAR(backfill.p[16], matlock_pu(20, 18, 0.6, 3.0), 1e-9);
}

TEST(SoftClay, ContinuousWallResistanceUsesOverburden) {
  const Clay clay;
  CurveRequest r = clay.request(1.0, Side::Excavation);
  r.spacing_ratio = 1.0;
  CurveState state;
  const SideCurve excavation = soft_clay_curve(r, state);
  r.side = Side::Backfill;
  const SideCurve backfill = soft_clay_curve(r, state);
  // (g*D + 2c)*b; backfill: (18*3 + 2c)*b from the top of the wall.
  EXPECT_NEAR(excavation.p[16], (18 * 1.0 + 40) * 0.6, 1e-9);
  EXPECT_NEAR(backfill.p[16], (18 * 3.0 + 40) * 0.6, 1e-9);
}

TEST(SoftClay, ZeroStrengthGivesAZeroCurve) {
  // With c = 0 both pu and the cubic-root branch vanish, so every point must be exactly zero.
  SoilCase soil({layer(1, 30.0, {18, 0, 0, 0.01, 0, 0})}, 2.0, 120, 0.25);
  const Profiles profiles = soil.effective().profiles;
  CurveRequest r;
  r.profiles = &profiles;
  r.D = 1.0;
  r.b = r.w = 0.6;
  r.spacing_ratio = 2.0;
  CurveState state;
  const SideCurve curve = soft_clay_curve(r, state);
  for (double p : curve.p) EXPECT_EQ(p, 0.0);
}

TEST(SoftClay, RunningResistanceSumsPuOverTheCurves) {
  const Clay clay;
  CurveState state;
  const double depths[] = {0.01, 1.0, 2.0};
  for (int i = 0; i < 3; ++i) {
    CurveRequest r = clay.request(depths[i], Side::Excavation);
    r.first_in_layer = i == 0;
    r.previous_depth = i > 0 ? depths[i - 1] : 0.0;
    // The first call, marked first_in_layer, adds nothing. Each later call adds its own pu times
    // the distance from the previous depth.
    soft_clay_curve(r, state);
  }
  // 56.8·0.99 + 77.6·1.0 = 133.832, where pu at 2 m is 6.467·12 = 77.6.
  const double expected = matlock_pu(20, 18, 0.6, 1.0) * 0.99 + matlock_pu(20, 18, 0.6, 2.0) * 1.0;
  EXPECT_NEAR(state.running_resistance, expected, 1e-9);
}

}  // namespace
}  // namespace lumbor::soil
