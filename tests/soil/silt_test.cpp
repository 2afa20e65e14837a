// Silt: the frictional and cohesive resistances, the characteristic values
// pu = A·pphi + pc and pm = B·pphi + pc, and the three curve shapes with their
// point spacings, against a re-derivation of the criterion in the test.
#include "soil/silt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <variant>

#include "soil/py_generation.h"
#include "soil_fixture.h"

namespace lumbor::soil {
namespace {

const double kPi = 3.141592653589793;

void ExpectRelNear(double expected, double actual, double rel = 1e-12) {
  EXPECT_NEAR(actual, expected, rel * std::max(1.0, std::abs(expected)));
}

// A 24-in pile at 48 in in silt: phi = 30 degrees, c = 2, gamma = 0.04, the
// static sand factors at x/w = 2 (A = 1.48, B = 1.05).
// By hand: beta = 60, Ka = 1/3, tan^4(beta) = 9, tan^8(beta) = 81, so the flow
// resistance is (80/3 + 0.4·tan30·9)·24·0.04·48 = 28.7451·46.08 = 1324.575;
// the wedge resistance works out to 299.0627 and governs. Np = 0.04·48/2 + 3 +
// 0.5·2 = 4.96, pc = 4.96·2·24 = 238.08.
SiltSide Pile(double k) {
  SiltSide s;
  s.phi = 30.0 * kPi / 180.0;
  s.c = 2.0;
  s.gamma_a = 0.04;
  s.b = 24.0;
  s.w = 24.0;
  s.x = 48.0;
  s.Dp = 48.0;
  s.k = k;
  s.r = 2.0;
  s.A = 1.48;
  s.B = 1.05;
  return s;
}
constexpr double kWedge = 299.0626913;
constexpr double kFlow = 1324.575481;
constexpr double kPc = 238.08;

TEST(SiltResistance, FrictionalAndCohesive) {
  const auto curve = silt_points(Pile(1000.0));
  ExpectRelNear(kWedge, curve.pst, 1e-9);
  ExpectRelNear(kFlow, curve.psd, 1e-9);
  ExpectRelNear(kWedge, curve.p_phi, 1e-9);
  ExpectRelNear(kPc, curve.pc);
  ExpectRelNear(1.48 * kWedge + kPc, curve.pu, 1e-9);
  ExpectRelNear(1.05 * kWedge + kPc, curve.pm, 1e-9);
  ExpectRelNear(24.0 / 60, curve.ym);
  ExpectRelNear(3 * 24.0 / 80, curve.yu);
}

TEST(SiltResistance, CohesiveEdgeCases) {
  struct Case {
    std::string name;
    void (*edit)(SiltSide&);
    double pc;
  };
  const Case cases[] = {
      // No cohesion: no clay part, and no division by the strength.
      {"zero strength", [](SiltSide& s) { s.c = 0.0; }, 0.0},
      // Np = 0.04·480/2 + 3 + 10 = 22.6 is capped at 9.
      {"deep: Np capped at 9", [](SiltSide& s) { s.x = 480.0; }, 9 * 2 * 24.0},
      {"slope divides Np", [](SiltSide& s) { s.theta = std::atan(0.24); }, kPc / 1.24},
      {"no slope on the backfill side",
       [](SiltSide& s) {
         s.theta = std::atan(0.24);
         s.excavation_side = false;
       },
       kPc},
      // Continuous wall: 2·c·b·sqrt(Kp), Kp = 4.143303 for 30 degrees on level ground.
      {"continuous wall", [](SiltSide& s) { s.r = 1.0; }, 2 * 2 * 24 * std::sqrt(4.143303)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = Pile(1000.0);
    c.edit(s);
    const auto curve = silt_points(s);
    ExpectRelNear(c.pc, curve.pc, 1e-7);
    for (std::size_t i = 0; i < 17; ++i) {
      EXPECT_TRUE(std::isfinite(curve.y[i]) && std::isfinite(curve.p[i])) << i;
    }
  }
}

TEST(SiltResistance, ContinuousWallPassiveCoefficient) {
  // cos^2(30)/(cos10·(1 - sqrt(sin40·sin30/cos10))^2) = 4.143303 on level ground;
  // with the excavation ground at 10 degrees sin(30 - 10) and cos 10 enter: 2.774798.
  ExpectRelNear(4.143303, silt_continuous_wall_coefficient(kPi / 6, 0.0), 1e-6);
  ExpectRelNear(2.774798, silt_continuous_wall_coefficient(kPi / 6, 10 * kPi / 180), 1e-6);
  EXPECT_LT(silt_continuous_wall_coefficient(kPi / 6, 31 * kPi / 180), 0.0);

  auto s = Pile(1000.0);
  s.r = 1.0;
  const auto front = silt_points(s);
  ExpectRelNear(24 * 0.04 * 48 * 4.143303, front.p_phi, 1e-6);
  s.excavation_side = false;
  s.sigma_v = 10.0;
  s.theta = 40 * kPi / 180;  // the slope of the excavation ground never acts behind the wall
  ExpectRelNear(10.0 * 4.143303 * 24, silt_points(s).p_phi, 1e-6);
  s.excavation_side = true;
  EXPECT_THROW(silt_points(s), std::domain_error);
}

// The shape re-derived: m, n, C and the deflections where the initial line k·x
// meets the parabola (yk), the straight segment (yi) and the plateau (yp).
struct Shape {
  double pu, pm, ym, yu, kx, m, n, C, yk, yi, yp;
};
Shape Derive(double k) {
  Shape d{};
  d.pu = 1.48 * kWedge + kPc;
  d.pm = 1.05 * kWedge + kPc;
  d.ym = 0.4;
  d.yu = 0.9;
  d.kx = k * 48;
  d.m = (d.pu - d.pm) / (d.yu - d.ym);
  d.n = d.pm / (d.m * d.ym);
  d.C = d.pm / std::pow(d.ym, 1 / d.n);
  d.yk = std::pow(d.C / d.kx, d.n / (d.n - 1));
  d.yi = (d.pm - d.ym * d.m) / (d.kx - d.m);
  d.yp = d.pu / d.kx;
  return d;
}

TEST(SiltShapes, StiffGroundFollowsTheSandShape) {
  // k·x = 48000: the line meets the parabola at yk = 0.0051 < ym/5.
  const Shape d = Derive(1000.0);
  ASSERT_LT(d.yk, d.ym / 5);
  const auto curve = silt_points(Pile(1000.0));
  EXPECT_EQ(curve.shape, SiltShape::SandShape);
  const double y1 = d.yk;
  const double ys[17] = {0,
                         y1 / 2,
                         y1,
                         y1 + 0.1 * (d.ym - y1),
                         y1 + 0.2 * (d.ym - y1),
                         y1 + 0.3 * (d.ym - y1),
                         y1 + 0.4 * (d.ym - y1),
                         y1 + 0.5 * (d.ym - y1),
                         y1 + 0.6 * (d.ym - y1),
                         y1 + 0.7 * (d.ym - y1),
                         y1 + 0.8 * (d.ym - y1),
                         y1 + 0.9 * (d.ym - y1),
                         d.ym,
                         (d.yu + 2 * d.ym) / 3,
                         (2 * d.yu + d.ym) / 3,
                         d.yu,
                         1.2 * d.yu};
  for (std::size_t i = 0; i < 17; ++i) {
    SCOPED_TRACE(i + 1);
    const double y = ys[i];
    double p = 0;
    if (i <= 2) {
      p = d.kx * y;
    } else if (i <= 11) {
      p = d.C * std::pow(y, 1 / d.n);
    } else if (i <= 14) {
      p = d.pm + d.m * (y - d.ym);
    } else {
      p = d.pu;
    }
    ExpectRelNear(y, curve.y[i], 1e-9);
    ExpectRelNear(p, curve.p[i], 1e-8);
  }
}

TEST(SiltShapes, MiddlingGroundIsTrilinear) {
  // k·x = 960: yk = 0.625 lies beyond ym, the line meets the straight segment at
  // yi = 0.639 between ym = 0.4 and yu = 0.9.
  const Shape d = Derive(20.0);
  ASSERT_GE(d.yk, d.ym);
  ASSERT_TRUE(d.yi >= d.ym && d.yi < d.yu);
  const auto curve = silt_points(Pile(20.0));
  EXPECT_EQ(curve.shape, SiltShape::Trilinear);
  const double fractions_of_yi[9] = {0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.875, 1, 1};
  for (std::size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i + 1);
    ExpectRelNear(fractions_of_yi[i] * d.yi, curve.y[i], 1e-9);
    ExpectRelNear(d.kx * fractions_of_yi[i] * d.yi, curve.p[i], 1e-9);
  }
  for (std::size_t j = 1; j <= 5; ++j) {
    SCOPED_TRACE(8 + j + 1);
    const double y = d.yi + static_cast<double>(j) * (d.yu - d.yi) / 6;
    ExpectRelNear(y, curve.y[8 + j], 1e-9);
    // The straight segment through (ym, pm) with slope m.
    ExpectRelNear(d.pm + d.m * (y - d.ym), curve.p[8 + j], 1e-9);
  }
  const double tail[3] = {1.0, 1.1, 1.2};
  for (std::size_t i = 0; i < 3; ++i) {
    ExpectRelNear(tail[i] * d.yu, curve.y[14 + i], 1e-12);
    ExpectRelNear(d.pu, curve.p[14 + i], 1e-9);
  }
}

TEST(SiltShapes, SoftGroundIsBilinear) {
  // k·x = 240: the line reaches pu at yp = 2.836, beyond yu.
  const Shape d = Derive(5.0);
  ASSERT_GE(d.yp, d.yu);
  const auto curve = silt_points(Pile(5.0));
  EXPECT_EQ(curve.shape, SiltShape::Bilinear);
  const double multiples[17] = {0,        1 / 12.0, 2 / 12.0, 3 / 12.0, 4 / 12.0,  5 / 12.0,
                                6 / 12.0, 7 / 12.0, 8 / 12.0, 9 / 12.0, 10 / 12.0, 11 / 12.0,
                                1,        1.05,     1.1,      1.15,     1.2};
  for (std::size_t i = 0; i < 17; ++i) {
    SCOPED_TRACE(i + 1);
    ExpectRelNear(multiples[i] * d.yp, curve.y[i], 1e-9);
    ExpectRelNear(std::min(1.0, multiples[i]) * d.pu, curve.p[i], 1e-9);
  }
}

TEST(SiltShapes, WithoutFrictionTheCurveRisesToTheCohesiveResistance) {
  // phi = 0: no frictional part, pu = pm = pc; the parabola flattens to the
  // plateau pc and the line k·x·y meets it at pc/(k·x).
  auto s = Pile(1000.0);
  s.phi = 0.0;
  const auto curve = silt_points(s);
  EXPECT_NEAR(curve.p_phi, 0.0, 1e-9);
  ExpectRelNear(kPc, curve.pu);
  for (std::size_t i = 0; i < 17; ++i) {
    SCOPED_TRACE(i + 1);
    ASSERT_TRUE(std::isfinite(curve.p[i]));
    ExpectRelNear(std::min(kPc, 48000.0 * curve.y[i]), curve.p[i], 1e-9);
  }
  ExpectRelNear(kPc, curve.p[16]);
}

TEST(SiltShapes, NoResistanceGivesAZeroCurve) {
  auto s = Pile(1000.0);
  s.phi = 0.0;
  s.c = 0.0;
  const auto curve = silt_points(s);
  for (std::size_t i = 0; i < 17; ++i) {
    EXPECT_TRUE(std::isfinite(curve.y[i]));
    EXPECT_EQ(curve.p[i], 0.0);
  }
  EXPECT_GT(curve.y[16], curve.y[1]);
}

}  // namespace
}  // namespace lumbor::soil

// ---- the family in a generation -------------------------------------------------

namespace lumbor::soil {
namespace {

using testing::layer;
using testing::SoilCase;

TEST(SiltInGeneration, DataItCannotUse) {
  struct Case {
    const char* name;
    double WA, slope, KPY;
    const char* error;  // nullptr when the curves are generated
    double phi = 25.0;
  } cases[] = {
      {"soldier piles on sloping ground", 2.0, 30.0, 20000, nullptr},
      {"continuous wall, slope flatter than phi", 0.6, 20.0, 20000, nullptr},
      {"continuous wall, slope steeper than phi", 0.6, 30.0, 20000,
       "ERROR -- SOIL LAYER 2 (SILT): THE SLOPE OF THE EXCAVATION GROUND IS STEEPER THAN THE "
       "FRICTION ANGLE"},
      {"no subgrade modulus", 2.0, 0.0, 0.0,
       "ERROR -- SOIL LAYER 2 (SILT) HAS NO SUBGRADE MODULUS KPY ABOVE 0"},
      {"negative friction angle", 2.0, 0.0, 20000,
       "ERROR -- SOIL LAYER 2 (SILT): THE FRICTION ANGLE MUST LIE BETWEEN 0 AND 90 DEGREES", -5.0},
      {"friction angle of 90 degrees", 2.0, 0.0, 20000,
       "ERROR -- SOIL LAYER 2 (SILT): THE FRICTION ANGLE MUST LIE BETWEEN 0 AND 90 DEGREES", 90.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Silt of phi = 25 degrees and c = 10 below soft clay.
    SoilCase soil(
        {layer(1, 4.0, {17, 20, 0, 0.01, 0, 0}), layer(5, 8.0, {18, 10, c.phi, 0, c.KPY, 0})}, 2.0,
        48, 0.25);
    soil.soil.WA = c.WA;
    soil.soil.SLOPEE = c.slope;
    const Generation g = generate_curves(soil.input);
    if (c.error == nullptr) {
      ASSERT_TRUE(g.complete()) << g.input_error.value_or("stopped");
      const auto& p = std::get<SiltProperties>(g.curves[7].excavation.curve.properties);
      EXPECT_NEAR(p.phi_degrees, 25.0, 1e-9);
      EXPECT_GT(p.pc, 0.0);
      EXPECT_GT(p.p_phi, 0.0);
    } else {
      ASSERT_TRUE(g.input_error.has_value());
      EXPECT_EQ(*g.input_error, c.error);
    }
  }
}

}  // namespace
}  // namespace lumbor::soil
