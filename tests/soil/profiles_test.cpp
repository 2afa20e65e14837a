// Soil profiles: lookups with their tie-breaks at layer boundaries, the
// average unit weight, the average strength of a layer, the backfill
// overburden and the equivalent depth of a layer.
#include "soil/profiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "soil_fixture.h"

namespace lumbor::soil {
namespace {

using testing::layer;

// Degrees to radians with pi rounded to float; expected angles match to 1e-12 only if the lookups
// convert the same way.
constexpr double kRad = static_cast<double>(3.1416f) / 180.0;

// Two layers meeting at 4 m below the excavation (excavation at 2 m).
Profiles two_layers(double lower_strength, double upper_phi, double lower_phi, double upper_E50,
                    double lower_E50) {
  // Wall of 40 increments of 0.25 with the excavation at 2. The upper layer ends 4 below the
  // excavation and the lower one 8 below it. The lower layer's strength doubles from its top to
  // its bottom.
  testing::SoilCase soil({layer(1, 6.0, {18, 20, upper_phi, upper_E50, 0, 0}),
                          layer(1, 10.0, {17, lower_strength, lower_phi, lower_E50, 0, 0},
                                {17, 2 * lower_strength, lower_phi, lower_E50, 0, 0})},
                         2.0, 40, 0.25);
  return soil.effective().profiles;
}

// At depth 4 both layers have a point; the lower layer's value wins, and only a zero there falls
// back to the upper's 20.
TEST(ProfileLookup, StrengthAtABoundaryTakesTheLowerLayerUnlessItIsZero) {
  struct Case {
    const char* name;
    double lower, expected;
  } cases[] = {{"lower layer given", 30.0, 30.0}, {"lower layer zero", 0.0, 20.0}};
  for (const Case& c : cases) {
    const Profiles p = two_layers(c.lower, 30, 30, 0.01, 0.01);
    EXPECT_DOUBLE_EQ(strength_at(p, 4.0), c.expected) << c.name;
  }
}

// Angles are given in degrees and E50 as the same number over 1000. At the boundary the mean
// counts only the nonzero sides, so a single given value passes through unchanged.
TEST(ProfileLookup, FrictionAngleAndE50AtABoundaryTakeTheMeanOfWhatIsGiven) {
  struct Case {
    const char* name;
    double upper, lower, expected;
  } cases[] = {{"both given", 30, 36, 33}, {"upper zero", 0, 36, 36}, {"lower zero", 30, 0, 30},
               {"neither", 0, 0, 0}};
  for (const Case& c : cases) {
    const Profiles p = two_layers(30, c.upper, c.lower, c.upper / 1000, c.lower / 1000);
    EXPECT_NEAR(phi_at(p, 4.0), c.expected * kRad, 1e-12) << c.name;
    EXPECT_NEAR(E50_at(p, 4.0), c.expected / 1000, 1e-15) << c.name;
  }
}

// Inside the lower layer the value comes by linear interpolation: 30 + (60 - 30) * (5 - 4) / 4 =
// 37.5.
TEST(ProfileLookup, InterpolatesInsideALayerAndStopsBelowTheLastPoint) {
  const Profiles p = two_layers(30, 30, 36, 0.01, 0.02);
  // Lower layer: strength 30 at 4 m to 60 at 8 m.
  EXPECT_DOUBLE_EQ(strength_at(p, 5.0), 37.5);
  EXPECT_DOUBLE_EQ(strength_at(p, 8.0), 60.0);  // the last point itself is valid
  EXPECT_NEAR(phi_at(p, 8.0), 36 * kRad, 1e-12);
  struct Case {
    const char* name;
    double (*lookup)(const Profiles&, double);
    ProfileLimit limit;
  } cases[] = {{"strength", &strength_at, ProfileLimit::Strength},
               {"friction angle", &phi_at, ProfileLimit::FrictionAngle}};
  // Just below the last point, both strength and friction angle throw ProfileExceeded, carrying
  // the limit and the depth asked for.
  for (const Case& c : cases) {
    try {
      c.lookup(p, 8.001);
      ADD_FAILURE() << c.name << " did not stop";
    } catch (const ProfileExceeded& e) {
      EXPECT_EQ(e.limit, c.limit) << c.name;
      EXPECT_DOUBLE_EQ(e.depth, 8.001) << c.name;
    }
  }
  // E50 does not throw below the profile; it gives 0.
  EXPECT_EQ(E50_at(p, 8.001), 0.0);
  // Each limit reports its own stop code; friction angle has none, and both unit weight limits
  // share one.
  EXPECT_STREQ(stop_code(ProfileLimit::Strength), "1");
  EXPECT_STREQ(stop_code(ProfileLimit::FrictionAngle), "");
  EXPECT_STREQ(stop_code(ProfileLimit::UnitWeight), "4");
  EXPECT_STREQ(stop_code(ProfileLimit::AverageUnitWeight), "4");
}

// At depth 0 the average skips leading zero weights and takes the first positive one. All zeros,
// or a single point, gives 0.
TEST(AverageUnitWeight, AtZeroTheFirstPositiveValue) {
  Profiles p;
  p.unit_weight = {{0, 0}, {1, 0}, {1, 18}, {3, 18}};
  EXPECT_DOUBLE_EQ(average_unit_weight(p, 0.0), 18.0);
  p.unit_weight = {{0, 0}, {1, 0}};
  EXPECT_DOUBLE_EQ(average_unit_weight(p, 0.0), 0.0);
  p.unit_weight = {{0, 5}};
  EXPECT_DOUBLE_EQ(average_unit_weight(p, 0.0), 0.0);  // fewer than two points
}

TEST(AverageUnitWeight, AcrossTheWaterTable) {
  // Excavation at 1 m, water table at 3 m below the top of the wall, one layer
  // of 19 kN/m3 down to 9 m: full weight to 2 m, submerged from there.
  testing::SoilCase soil({layer(4, 9.0, {19, 0, 30, 0, 10000, 0})}, 1.0, 40, 0.25);
  // The water table at 3 from the top of the wall lies 2 below the excavation at 1.
  soil.soil.DWTB = 3.0;
  const Profiles p = soil.effective().profiles;
  // The water unit weight, rounded to float like kRad, so that the exact equality checks on
  // submerged weights hold.
  const double gw = static_cast<double>(9.81f);
  // The bottom point moves up to the water table with the full weight; the
  // submerged weight is appended from there to the bottom.
  ASSERT_EQ(p.unit_weight.size(), 4u);
  EXPECT_DOUBLE_EQ(p.unit_weight[1].depth, 2.0);
  EXPECT_DOUBLE_EQ(p.unit_weight[1].value, 19.0);
  EXPECT_DOUBLE_EQ(p.unit_weight[2].depth, 2.0);
  EXPECT_DOUBLE_EQ(p.unit_weight[2].value, 19.0 - gw);
  EXPECT_DOUBLE_EQ(p.unit_weight[3].depth, 8.0);
  struct Case {
    double D, expected;
  } cases[] = {{1.0, 19.0}, {2.0, 19.0}, {4.0, (19.0 * 2 + (19.0 - gw) * 2) / 4}, {8.0, (19.0 * 2 + (19.0 - gw) * 6) / 8}};
  for (const Case& c : cases) {
    EXPECT_NEAR(average_unit_weight(p, c.D), c.expected, 1e-12) << "D " << c.D;
  }
  try {
    // 8.5 lies below the last point at 8, so the average stops with its own limit.
    average_unit_weight(p, 8.5);
    ADD_FAILURE() << "no stop below the profile";
  } catch (const ProfileExceeded& e) {
    EXPECT_EQ(e.limit, ProfileLimit::AverageUnitWeight);
  }
}

TEST(AverageStrength, MeanOfTheLayerTopAndTheDepthExtendedBelowTheProfile) {
  const Profiles p = two_layers(30, 30, 30, 0.01, 0.01);  // lower layer 30 at 4 m, 60 at 8 m
  std::vector<StrengthWarning> warnings;
  // Layer index 1 is the lower layer, with strength 30 at its top at 4 and 45 at 6, so the mean is
  // 37.5.
  EXPECT_DOUBLE_EQ(average_strength(p, 1, 6.0, warnings), (30.0 + 45.0) / 2);
  EXPECT_DOUBLE_EQ(average_strength(p, 1, 4.0, warnings), 30.0);  // at the top
  EXPECT_TRUE(warnings.empty());
  // At 10, below the last point at 8, the strength is extended along the layer's slope to 30 + 30
  // * 6 / 4 = 75. One warning records the depth instead of a stop.
  EXPECT_DOUBLE_EQ(average_strength(p, 1, 10.0, warnings), (30.0 + 75.0) / 2);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_DOUBLE_EQ(warnings[0].depth, 10.0);
  // A depth above the excavation gives 0 and adds no warning.
  EXPECT_DOUBLE_EQ(average_strength(p, 1, -1.0, warnings), 0.0);
}

TEST(BackfillOverburden, SandBelowTheWaterTableIsSubmergedClayIsNot) {
  // Clay 18 to 3 m, sand 20 to 6 m, sand 19 to 10 m; water table at 4 m;
  // uniform surcharge 10.
  testing::SoilCase soil({layer(1, 3.0, {18, 20, 0, 0.01, 0, 0}),
                          layer(4, 6.0, {20, 0, 32, 0, 10000, 0}),
                          layer(4, 10.0, {19, 0, 34, 0, 20000, 0})},
                         2.0, 40, 0.25);
  soil.soil.DWTB = 4.0;
  soil.soil.QUNIF = 10.0;
  // Overburden is measured from the top of the wall. The surcharge of 10 is present even at X = 0.
  const Profiles p = soil.effective().profiles;
  const double gw = static_cast<double>(9.81f);
  struct Case {
    double X, expected;
  } cases[] = {
      {0.0, 10.0},
      {2.0, 10.0 + 36.0},
      {3.5, 10.0 + 54.0 + 10.0},
      {5.0, 10.0 + 54.0 + 40.0 - gw * 1.0},
      {8.0, 10.0 + 54.0 + 60.0 - gw * 2.0 + 38.0 - gw * 2.0},
      {10.0, 10.0 + 54.0 + 60.0 - gw * 2.0 + 76.0 - gw * 4.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(backfill_overburden(p, c.X), c.expected, 1e-9) << c.X;
  try {
    // 10.01 is below the deepest layer bottom at 10, so overburden stops on the unit weight limit.
    backfill_overburden(p, 10.01);
    ADD_FAILURE() << "no stop below the layers";
  } catch (const ProfileExceeded& e) {
    EXPECT_EQ(e.limit, ProfileLimit::UnitWeight);
  }
}

// ---- equivalent depth -----------------------------------------------------------

// Resistance of soft clay per unit depth, Matlock: pu(x) = (3 + g*x/c + 0.5*x/b)*c*b,
// capped at 9cb. The equivalent depth is where its integral reaches the target.
double clay_integral(double c, double g, double b, double x) {
  // Solving 3 + g x / c + 0.5 x / b = 9 for x gives x = 6cb / (gb + 0.5c).
  const double xr = 6 * c * b / (g * b + 0.5 * c);  // where pu reaches 9cb
  // The integral of the uncapped pu, 3cb + (gb + 0.5c) z, from 0 to z.
  const auto area = [&](double z) { return 3 * c * b * z + (g * b + 0.5 * c) * z * z / 2; };
  return x <= xr ? area(x) : area(xr) + 9 * c * b * (x - xr);
}

double solve_for_depth(double target, double (*f)(double, double, double, double), double c,
                       double g, double b) {
  // Bisection assumes f rises with depth and reaches the target below 1000. 200 halvings leave lo
  // within rounding of the root.
  double lo = 0, hi = 1000;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (f(c, g, b, mid) < target ? lo : hi) = mid;
  }
  return lo;
}

TEST(EquivalentDepth, SoftClayStaticReachesTheTargetOfItsOwnResistance) {
  const double c = 20, g = 8, b = 0.6;
  for (double T : {5.0, 50.0, 200.0, 1000.0}) {
    EquivalentDepthInput in;
    in.target = T;
    in.b = in.w = b;
    in.c = c;
    in.gamma_average = g;
    const double expected = solve_for_depth(T, &clay_integral, c, g, b);
    EXPECT_NEAR(equivalent_depth(SoilType::SoftClay, in), expected, 1e-9 * (1 + expected)) << T;
    // Rock with these inputs must give the same depth as soft clay.
    EXPECT_NEAR(equivalent_depth(SoilType::Rock, in), expected, 1e-9 * (1 + expected)) << T;
  }
}

// The target is left at the input's default; every listed family must return exactly 0.
TEST(EquivalentDepth, ZeroTargetGivesZero) {
  EquivalentDepthInput in;
  in.b = in.w = 0.6;
  in.c = in.c_average = 20;
  in.gamma_average = 8;
  in.phi = 30 * kRad;
  for (SoilType type : {SoilType::SoftClay, SoilType::StiffClayWithoutFreeWater,
                        SoilType::StiffClayWithFreeWater, SoilType::Sand, SoilType::Silt}) {
    EXPECT_EQ(equivalent_depth(type, in), 0.0) << code(type);
  }
}

TEST(EquivalentDepth, SoftClayCyclicBeyondTheDegradedZoneAddsAtTheDeepCyclicValue) {
  const double c = 20, g = 8, b = 0.6;
  // With c = 20, g = 8 and b = 0.6, xr = 72 / 14.8, about 4.865.
  const double xr = 6 * c * b / (b * g + 0.5 * c);  // 72/14.8
  const double area = 0.72 * (b * xr * xr * g / 3 + 1.5 * xr * b * c + xr * xr * c / 6);
  EquivalentDepthInput in;
  in.b = in.w = b;
  in.c = c;
  in.gamma_average = g;
  in.cyclic = true;
  // Two metres beyond xr, each at 0.72 * 9cb, so the answer is xr + 2.
  in.target = area + 0.72 * 9 * c * b * 2.0;
  EXPECT_NEAR(equivalent_depth(SoilType::SoftClay, in), xr + 2.0, 1e-9);
}

TEST(EquivalentDepth, StiffClayWithoutFreeWaterByHand) {
  // c = 50, ca = 40, g = 10, b = 1: xr = (450 - 120)/(10 + 25) = 9.428571...
  // area = ((5 + 12.5)*xr + 150)*xr.
  EquivalentDepthInput in;
  in.b = in.w = 1.0;
  in.c = 50;
  in.c_average = 40;
  in.gamma_average = 10;
  const double xr = 330.0 / 35.0;
  const double area = (17.5 * xr + 150) * xr;
  // 450 is 9cb here, so 3 m of it beyond xr gives xr + 3.
  in.target = area + 450 * 3.0;
  EXPECT_NEAR(equivalent_depth(SoilType::StiffClayWithoutFreeWater, in), xr + 3.0, 1e-9);
  in.target = 150 * 2 + 17.5 * 4;  // at x = 2: 3bc*x + 17.5*x^2
  EXPECT_NEAR(equivalent_depth(SoilType::StiffClayWithoutFreeWater, in), 2.0, 1e-9);
}

// The sand wedge resistance written from Reese, Cox and Koop's wedge model.
double reese_wedge(double g, double phi, double b, double x) {
  // Float-rounded pi, like kRad.
  const double pi = static_cast<double>(3.1416f);
  const double alpha = phi / 2, beta = pi / 4 + phi / 2, K0 = 0.4;
  const double Ka = std::pow(std::tan(pi / 4 - phi / 2), 2);
  return g * x *
         (K0 * x * std::tan(phi) * std::sin(beta) / (std::tan(beta - phi) * std::cos(alpha)) +
          std::tan(beta) / std::tan(beta - phi) * (b + x * std::tan(beta) * std::tan(alpha)) +
          K0 * x * std::tan(beta) * (std::tan(phi) * std::sin(beta) - std::tan(alpha)) - Ka * b);
}
double reese_flow(double g, double phi, double b, double x) {
  const double pi = static_cast<double>(3.1416f);
  const double beta = pi / 4 + phi / 2, Ka = std::pow(std::tan(pi / 4 - phi / 2), 2);
  return (Ka * (std::pow(std::tan(beta), 8) - 1) + 0.4 * std::tan(phi) * std::pow(std::tan(beta), 4)) *
         b * g * x;
}

TEST(EquivalentDepth, SandSumsTheWedgeResistanceTimesAOverOneHundredSteps) {
  const double g = 10, phi = 34 * kRad, b = 0.6;
  // The meeting depth of the wedge and the flow resistance, by bisection.
  double lo = 1e-6, hi = 100;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (reese_wedge(g, phi, b, mid) < reese_flow(g, phi, b, mid) ? lo : hi) = mid;
  }
  const double xm = lo;
  // Static A at x/w, written out: 2.83 at 0 down to 0.88 from 5 on.
  const auto A = [](double r) {
    const double nodes[] = {0, 0.5, 1, 1.5, 2, 2.5, 3, 4, 5, 6};
    const double a[] = {2.83, 2.48, 2.11, 1.76, 1.48, 1.23, 1.06, 0.90, 0.88, 0.88};
    for (int i = 1; i < 10; ++i) {
      if (r <= nodes[i]) return a[i - 1] + (a[i] - a[i - 1]) * (r - nodes[i - 1]) / (nodes[i] - nodes[i - 1]);
    }
    return 0.88;
  };
  const double d = xm / 100;
  std::vector<double> sums{0};
  // A running sum that takes the wedge resistance times A at the end of each step, with steps of
  // xm / 100.
  for (int i = 1; i <= 100; ++i) sums.push_back(sums.back() + reese_wedge(g, phi, b, i * d) * A(i * d / b) * d);
  EquivalentDepthInput in;
  in.b = in.w = b;
  in.gamma_average = g;
  in.phi = phi;
  in.curve_depth = 3.0;
  struct Case {
    const char* name;
    double target, expected;
  } cases[] = {
      {"inside step 40", 0.5 * (sums[39] + sums[40]), 39.5 * d},
      {"end of step 100", sums[100], 100 * d},
      {"beyond the meeting depth", sums[100] + 0.88 * reese_flow(g, phi, b, 3.0) * 1.5, xm + 1.5},
  };
  for (const Case& c : cases) {
    in.target = c.target;
    // Weak rock is expected to follow the sand computation exactly.
    EXPECT_NEAR(equivalent_depth(SoilType::Sand, in), c.expected, 1e-6 * xm) << c.name;
    EXPECT_NEAR(equivalent_depth(SoilType::WeakRock, in), c.expected, 1e-6 * xm) << c.name;
  }
}

// For the static case at r = 0.25, halfway between nodes 0 and 0.5, A = 2.83 + (2.48 - 2.83) / 2 =
// 2.655. From 5 on, both tables stay at their last values.
TEST(SandFactors, TableEndsAndBetweenNodes) {
  struct Case {
    double r;
    bool cyclic;
    double A, B;
  } cases[] = {{0.0, false, 2.83, 2.14}, {5.0, false, 0.88, 0.50}, {9.0, false, 0.88, 0.50},
               {0.25, false, 2.655, 1.985}, {3.5, true, 0.92, 0.625}, {0.0, true, 0.75, 0.53},
               {5.0, true, 0.88, 0.55}, {12.0, true, 0.88, 0.55}};
  for (const Case& c : cases) {
    const SandFactors f = sand_factors(c.r, c.cyclic);
    EXPECT_NEAR(f.A, c.A, 1e-12) << c.r << (c.cyclic ? " cyclic" : " static");
    EXPECT_NEAR(f.B, c.B, 1e-12) << c.r << (c.cyclic ? " cyclic" : " static");
  }
}

}  // namespace
}  // namespace lumbor::soil
