// Retained-soil springs: the six points from the passive, at-rest and active
// pressures, the length scale of a continuous wall and of spaced elements, the
// KPY of the layer holding each station, and the loads they replace.
#include "pressure/pressure_springs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"

namespace lumbor::pressure {
namespace {

// Records every inch to 60 in: active 1 + z/100 (column 3) with surcharge 0.5
// (column 4), passive 10 + z (column 5), at rest 2 + z/10 (column 6).
common::PressureProfile linear_profile() {
  common::PressureProfile p;
  for (int z = 0; z <= 60; ++z) {
    common::PressureRecord r;
    r.depth = z;
    r.net_without_surcharge = 1 + z / 100.0;
    r.surcharge = 0.5;
    r.passive = 10 + z;
    r.at_rest = 2 + z / 10.0;
    p.records.push_back(r);
  }
  return p;
}

std::vector<common::SoilLayer> layers_with_kpy() {
  std::vector<common::SoilLayer> layers(2);
  layers[0].XLAY = 24;
  layers[0].top.KPY = 90.7;
  layers[1].XLAY = 120;
  layers[1].top.KPY = 25.9;
  return layers;
}

TEST(Springs, ContinuousWallStiffensWithKpy) {
  const auto layers = layers_with_kpy();
  const auto springs = pressure_springs(linear_profile(), {12, 36, 12, 12, 12, &layers, 5},
                                        common::UnitSystem::of(1));
  ASSERT_EQ(springs.size(), 3u);
  for (int k = 1; k <= 3; ++k) {
    const common::UserCurve& c = springs[static_cast<std::size_t>(k - 1)];
    const double X = 12.0 * k;
    const double p0 = 2 + X / 10, pp = 10 + X, pa = 1.5 + X / 100;
    const double K = k <= 2 ? 90 : 25;  // KPY truncated, of the layer holding X
    double pm = p0 + K * X * 12 / 10667;
    if (pm > pp || pm <= p0) pm = 1.5 * p0;
    EXPECT_EQ(c.station, k);
    const std::vector<double> y{-40, -12 * 3.0 / 80, -12.0 / 10667, 0, 12.0 / 357, 40};
    const std::vector<double> p{pp, pp, pm, p0, pa, pa};
    ASSERT_EQ(c.y.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_DOUBLE_EQ(c.y[i], y[i]) << k << " point " << i + 1;
      EXPECT_DOUBLE_EQ(c.p[i], p[i]) << k << " point " << i + 1;
    }
  }
}

TEST(Springs, SpacedElementsUseTheirWidth) {
  // WA four times WP: the scale is the element width, the middle point 1.5 p0.
  const auto springs = pressure_springs(linear_profile(), {12, 12, 48, 12, 60, nullptr, 5},
                                        common::UnitSystem::of(1));
  ASSERT_EQ(springs.size(), 1u);
  EXPECT_DOUBLE_EQ(springs[0].y[1], -60 * 3.0 / 80);
  EXPECT_DOUBLE_EQ(springs[0].y[4], 60.0 / 357);
  EXPECT_DOUBLE_EQ(springs[0].p[2], 1.5 * (2 + 1.2));
}

TEST(Springs, SpacedElementsWithoutWidthAreRefused) {
  try {
    pressure_springs(linear_profile(), {12, 12, 48, 12, 0, nullptr, 5}, common::UnitSystem::of(1));
    FAIL() << "no error";
  } catch (const common::InputError& e) {
    EXPECT_EQ(std::string(e.what()),
              "ERROR -- EARTH-PRESSURE SPRINGS OF SPACED WALL ELEMENTS (WA/WP AT LEAST 1.1) NEED A "
              "WALL WIDTH WSTRIP ABOVE ZERO IN CONTROL RECORD 2");
  }
  // A continuous wall takes one foot as its scale and needs no width.
  EXPECT_EQ(
      pressure_springs(linear_profile(), {12, 12, 12, 12, 0, nullptr, 5}, common::UnitSystem::of(1))
          .size(),
      1u);
}

TEST(Springs, NoneWithoutRetainedSoil) {
  EXPECT_TRUE(
      pressure_springs(linear_profile(), {12, 0, 12, 12, 12, nullptr, 5}, common::UnitSystem::of(1))
          .empty());
  EXPECT_EQ(last_retained_station(30, 12, 5), 3);  // 2.5 rounds away from zero
  EXPECT_EQ(last_retained_station(-30, 12, 5), 0);
  // An excavation below the tip, however deep, retains the stations of the wall.
  EXPECT_EQ(last_retained_station(1e300, 12, 5), 5);
  EXPECT_EQ(pressure_springs(linear_profile(), {12, 1e300, 12, 12, 12, nullptr, 5},
                             common::UnitSystem::of(1))
                .size(),
            5u);
}

TEST(Springs, LoadsDroppedDownToTheStationBelowTheExcavation) {
  std::vector<double> loads{0, 1, 2, 3, 4, 5};
  drop_retained_loads(loads, 2);
  EXPECT_EQ(loads, (std::vector<double>{0, 0, 0, 0, 4, 5}));
  std::vector<double> none{0, 1, 2};
  drop_retained_loads(none, 0);
  EXPECT_EQ(none, (std::vector<double>{0, 0, 2}));
}

TEST(Springs, AsStationCurvesCarryTheIncrement) {
  common::UserCurve s;
  s.station = 4;
  s.y = {-1, 0, 1};
  s.p = {3, 2, 1};
  const auto curves = springs_as_station_curves({s}, 0.5);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].FROM, 4);
  EXPECT_EQ(curves[0].TO, 4);
  EXPECT_EQ(curves[0].CONTD, 1);
  EXPECT_EQ(curves[0].n, 3);
  EXPECT_DOUBLE_EQ(curves[0].p[0], 1.5);
  EXPECT_DOUBLE_EQ(curves[0].y[2], 1.0);
}

}  // namespace
}  // namespace lumbor::pressure
