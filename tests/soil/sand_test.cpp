// Sand curves against the criterion of Reese, Cox and Koop, worked out here:
// wedge and flow resistance, pu = A*ps at yu = 3b/80, pm = B*ps at ym = b/60,
// a parabola p = C*y^(1/n) between the initial line k*x*y and ym.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "common/errors.h"
#include "soil/family.h"
#include "soil_fixture.h"

namespace lumbor::soil {
namespace {

using testing::layer;
using testing::SoilCase;

// Pi is taken at float precision, and every angle conversion and expected value below uses the
// same constant.
const double kPi = static_cast<double>(3.1416f);

// One sand layer (type 4) down to 30 with unit weight 10, friction angle phi and modulus k,
// excavation at 2.0, 120 increments of 0.25.
struct Sand : SoilCase {
  explicit Sand(double k, double phi = 34.0)
      : SoilCase({layer(4, 30.0, {10, 0, phi, 0, k, 0})}, 2.0, 120, 0.25) {
    // The profiles are copied into the fixture because each request points at them, so a Sand must
    // outlive the requests it builds.
    profiles = effective().profiles;
  }
  // Every request is at width 0.6 for both b and w, spacing ratio 2, first in its layer and on
  // level ground; only depth and side vary.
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

// The ultimate resistance ps: the smaller of wedge and flow, level ground.
double reese_ps(double g, double phi, double b, double x) {
  // Half the friction angle, beta = 45 degrees + phi/2 and K0 = 0.4, all in radians.
  const double a = phi / 2, be = kPi / 4 + phi / 2, K0 = 0.4;
  const double Ka = std::pow(std::tan(kPi / 4 - phi / 2), 2);
  // Wedge resistance at depth x in level ground.
  const double wedge =
      g * x * (K0 * x * std::tan(phi) * std::sin(be) / (std::tan(be - phi) * std::cos(a)) +
               std::tan(be) / std::tan(be - phi) * (b + x * std::tan(be) * std::tan(a)) +
               K0 * x * std::tan(be) * (std::tan(phi) * std::sin(be) - std::tan(a)) - Ka * b);
  // Flow resistance at depth x; of the two, the smaller governs.
  const double flow =
      Ka * b * g * x * (std::pow(std::tan(be), 8) - 1) + K0 * b * g * x * std::tan(phi) * std::pow(std::tan(be), 4);
  return std::min(wedge, flow);
}

TEST(Sand, CurveOfLineParabolaLineAndPlateau) {
  // At depth 3 with b = 0.6, x/b = 5, which gives the factors A = 0.88 and B = 0.50 used below.
  const double k = 20000, phi = 34 * kPi / 180, b = 0.6, x = 3.0, g = 10;
  const Sand sand(k);
  CurveState state;
  const SideCurve curve = sand_curve(sand.request(x, Side::Excavation), state);
  const double ps = reese_ps(g, phi, b, x);
  // x/b = 5: A = 0.88, B = 0.50.
  const double pu = 0.88 * ps, pm = 0.5 * ps, ym = b / 60, yu = 3 * b / 80;
  // m is the straight segment from (ym, pm) to (yu, pu); n makes the parabola's slope at ym equal
  // m; C passes the parabola through (ym, pm).
  const double m = (pu - pm) / (yu - ym), n = pm / (m * ym), C = pm / std::pow(ym, 1 / n);
  // yk solves k·x·y = C·y^(1/n), where the initial line meets the parabola.
  const double yk = std::pow(C / (k * x), n / (n - 1));
  // With k = 20000 the stiff line crosses early, which selects the line-parabola-line shape
  // checked here.
  ASSERT_LT(yk, ym / 5);  // the initial line meets the parabola early
  const double y1 = yk;
  // Expected spacing: origin, half of yk, yk, nine tenths of the way to ym, ym, two thirds to yu,
  // yu, then 1.2·yu on the plateau.
  const double ys[17] = {0, y1 / 2, y1, y1 + (ym - y1) / 10, y1 + 2 * (ym - y1) / 10,
                         y1 + 3 * (ym - y1) / 10, y1 + 4 * (ym - y1) / 10, y1 + 5 * (ym - y1) / 10,
                         y1 + 6 * (ym - y1) / 10, y1 + 7 * (ym - y1) / 10, y1 + 8 * (ym - y1) / 10,
                         y1 + 9 * (ym - y1) / 10, ym, (yu + 2 * ym) / 3, (2 * yu + ym) / 3, yu,
                         1.2 * yu};
  for (int i = 0; i < 17; ++i) {
    const double y = ys[i];
    double p = y <= yk ? k * x * y : y < ym ? C * std::pow(y, 1 / n) : y < yu ? pm + m * (y - ym) : pu;
    // Each expected p is capped by the initial line k·x·y.
    p = std::min(p, k * x * y);
    EXPECT_NEAR(curve.y[static_cast<std::size_t>(i)], y, 1e-12) << "point " << i + 1;
    EXPECT_NEAR(curve.p[static_cast<std::size_t>(i)], p, 1e-7 * pu) << "point " << i + 1;
  }
  EXPECT_DOUBLE_EQ(curve.y[16], 1.2 * curve.y[15]);
  EXPECT_NEAR(curve.p[16], pu, 1e-9 * pu);
  const auto& props = std::get<SandProperties>(curve.properties);
  EXPECT_DOUBLE_EQ(props.A, 0.88);
  EXPECT_DOUBLE_EQ(props.B, 0.50);
  EXPECT_NEAR(props.phi_degrees, 34.0, 1e-9);
}

TEST(Sand, FlatInitialLineRespacesThePointsOnIt) {
  // k·x = 30 is so flat that the initial line reaches pu only beyond yu, so yu becomes pu/(k·x)
  // and ym scales with it.
  const double k = 50, phi = 34 * kPi / 180, b = 0.6, x = 0.6, g = 10;
  const Sand sand(k);
  CurveState state;
  const SideCurve curve = sand_curve(sand.request(x, Side::Excavation), state);
  const SandFactors f = sand_factors(1.0, false);  // x/b = 1
  const double ps = reese_ps(g, phi, b, x), pu = f.A * ps;
  const double ym0 = b / 60, yu0 = 3 * b / 80;
  // yk lies beyond yu: ym = (ym/yu)*(pu/kx), yu = pu/kx, spacing ym/10 (yk = ym/10).
  const double yu = pu / (k * x), ym = ym0 / yu0 * yu;
  EXPECT_NEAR(curve.y[2], ym / 10, 1e-12 * yu);
  EXPECT_NEAR(curve.y[12], ym, 1e-12 * yu);
  EXPECT_NEAR(curve.y[15], yu, 1e-12 * yu);
  EXPECT_NEAR(curve.y[16], 1.2 * yu, 1e-12 * yu);
  EXPECT_NEAR(curve.p[16], pu, 1e-9 * pu);
  // No point may rise above the initial line, with a relative slack of 1e-12.
  for (int i = 0; i < 17; ++i) {
    EXPECT_LE(curve.p[static_cast<std::size_t>(i)], k * x * curve.y[static_cast<std::size_t>(i)] * (1 + 1e-12));
  }
}

// Each state serves both sides at one depth; a 15-degree slope lowers pst in front, while the
// backfill curve stays exactly as on level ground.
TEST(Sand, SlopeOnTheExcavationSideOnly) {
  const Sand sand(20000);
  CurveRequest r = sand.request(1.0, Side::Excavation);
  CurveState level_state, sloped_state;
  const SideCurve level = sand_curve(r, level_state);
  r.side = Side::Backfill;
  const SideCurve level_back = sand_curve(r, level_state);
  r.slope = 15.0;
  r.side = Side::Excavation;
  const SideCurve sloped = sand_curve(r, sloped_state);
  r.side = Side::Backfill;
  const SideCurve sloped_back = sand_curve(r, sloped_state);
  EXPECT_LT(std::get<SandProperties>(sloped.properties).pst,
            std::get<SandProperties>(level.properties).pst);
  EXPECT_EQ(sloped_back.p, level_back.p);
}

TEST(Sand, ContinuousWallPassiveCoefficient) {
  const Sand sand(20000, 30.0);
  CurveRequest r = sand.request(1.0, Side::Excavation);
  // A spacing ratio of 1 marks a continuous wall, whose resistance is gamma·x·b·Kp with the wall
  // friction d = phi/2.
  r.spacing_ratio = 1.0;
  CurveState state;
  const SideCurve curve = sand_curve(r, state);
  const double phi = 30 * kPi / 180, d = phi / 2;
  const double Kp = std::pow(std::cos(phi), 2) /
                    (std::cos(d) * std::pow(1 - std::sqrt(std::sin(d + phi) * std::sin(phi) / std::cos(d)), 2));
  const auto& props = std::get<SandProperties>(curve.properties);
  EXPECT_TRUE(props.continuous);
  EXPECT_NEAR(props.pst, 10 * 1.0 * 0.6 * Kp, 1e-9);
  // A slope of 35 degrees against phi = 30 must throw an InputError naming layer 1.
  r.slope = 35.0;  // steeper than the friction angle
  try {
    sand_curve(r, state);
    ADD_FAILURE() << "a slope steeper than the friction angle passed";
  } catch (const common::InputError& e) {
    EXPECT_NE(std::string(e.what()).find("SOIL LAYER 1"), std::string::npos) << e.what();
  }
}

TEST(Sand, FrictionAngleOutsideZeroToNinetyDegreesIsRefused) {
  // 90 degrees itself is refused, as are angles below 0 and above 90.
  for (double phi : {-5.0, 90.0, 120.0}) {
    const Sand sand(20000, phi);
    CurveState state;
    try {
      sand_curve(sand.request(1.0, Side::Excavation), state);
      ADD_FAILURE() << phi << " degrees passed";
    } catch (const common::InputError& e) {
      EXPECT_STREQ(e.what(),
                   "ERROR -- SOIL LAYER 1 (SAND): THE FRICTION ANGLE MUST LIE BETWEEN 0 AND 90 DEGREES")
          << phi;
    }
  }
}

// With phi = 0 every p is zero, yet the deflections still rise, or at least never fall.
TEST(Sand, ZeroFrictionAngleGivesAZeroCurve) {
  const Sand sand(20000, 0.0);
  CurveState state;
  const SideCurve curve = sand_curve(sand.request(1.0, Side::Excavation), state);
  for (double p : curve.p) EXPECT_EQ(p, 0.0);
  for (int i = 1; i < 17; ++i) EXPECT_GE(curve.y[static_cast<std::size_t>(i)], curve.y[static_cast<std::size_t>(i) - 1]);
}

TEST(Sand, RunningResistanceIsTrapezoidalWithTheTailToTheLayerBottom) {
  const Sand sand(20000);
  CurveState state;
  const double depths[] = {0.5, 1.0};
  double pus[2];
  for (int i = 0; i < 2; ++i) {
    CurveRequest r = sand.request(depths[i], Side::Excavation);
    r.first_in_layer = i == 0;
    r.last_in_layer = i == 1;
    r.previous_depth = i > 0 ? depths[0] : 0.0;
    pus[i] = sand_curve(r, state).p[16];
  }
  const double bottom = sand.profiles.layers[0].bottom;
  EXPECT_NEAR(state.running_resistance, 0.5 * (pus[0] + pus[1]) * 0.5 + pus[1] * (bottom - 1.0), 1e-9);
}

}  // namespace
}  // namespace lumbor::soil
