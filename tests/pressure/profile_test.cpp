// The active pressure profile: record counts that always end at the wall tip,
// pressures of dry, submerged and layered backfills against hand calculations,
// the floors, water standing in the excavation, and the apparent-pressure
// envelopes of supported walls.
#include "pressure/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pressure/coefficients.h"
#include "pressure/layer_forces.h"
#include "soil_fixture.h"

namespace lumbor::pressure {
namespace {

using testing_support::kWaterEnglish;
using testing_support::LayerData;
using testing_support::soil_of;

double ka(double phi) {
  const double t = std::tan((45 - phi / 2) / static_cast<double>(57.2958f));
  return t * t;
}

struct Generation {
  WorkingLayerTable table;
  ProfileInput in;
};

// The generation's steps up to the profile, for English units unless
// `steps_per_length` says 20 (SI).
Generation prepare(const common::Soil& soil, double wall_length,
                   ProfileKind kind = ProfileKind::Generated, double steps_per_length = 1.0) {
  const double w = steps_per_length == 1.0 ? kWaterEnglish : testing_support::kWaterSI;
  Generation g;
  g.table = build_working_layers(soil);
  set_overburden_stress(g.table, soil.QUNIF, soil.DWTB, w);
  set_coefficients(g.table, soil.SLOPEB, soil.HFREE, kind == ProfileKind::ApparentOptional);
  const LayerForceSummary forces = set_layer_forces(g.table, current_surcharge_after_echo(soil),
                                                    soil.HFREE, soil.DWTB, w, soil.IWATER);
  g.in.kind = kind;
  g.in.GAMW = w;
  g.in.steps_per_length = steps_per_length;
  g.in.wall_length = wall_length;
  g.in.HFREE = soil.HFREE;
  g.in.DWTB = soil.DWTB;
  g.in.DWTE = soil.DWTE;
  g.in.QUNIF = soil.QUNIF;
  g.in.IWATER = forces.IWATER;
  g.in.surcharges = soil.surcharges;
  g.in.soft_clay_on_top = !soil.layers.empty() && soil.layers.front().LTYPE == 1;
  return g;
}

// The record at depth z of a profile at one-inch steps without repeated records.
const common::PressureRecord& at_depth(const common::PressureProfile& p, int z) {
  const auto& r = p.records.at(static_cast<std::size_t>(z));
  EXPECT_DOUBLE_EQ(r.depth, z);
  return r;
}

// ---- record counts ---------------------------------------------------------------

struct CountCase {
  const char* name;
  std::vector<LayerData> layers;
  double HFREE, wall_length, steps_per_length;
  std::size_t count;
};

class RecordCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(RecordCount, EndsAtTheWallTip) {
  const CountCase& c = GetParam();
  const Generation g = prepare(soil_of(c.HFREE, 1e6, c.layers), c.wall_length,
                               ProfileKind::Generated, c.steps_per_length);
  const common::PressureProfile p = generate_profile(g.table, g.in);
  ASSERT_EQ(p.records.size(), c.count);
  EXPECT_DOUBLE_EQ(p.records.front().depth, 0.0);
  EXPECT_NEAR(p.records.back().depth, c.wall_length, 1e-9);
  for (std::size_t i = 1; i < p.records.size(); ++i) {
    EXPECT_GT(p.records[i].depth, p.records[i - 1].depth) << "record " << i + 1;
  }
}

const LayerData kSand10ft{4, 120, 0.07, 0, 30};

INSTANTIATE_TEST_SUITE_P(
    Walls, RecordCount,
    ::testing::Values(
        // One record at the top and one per inch: 1 + 120.
        CountCase{"TenFootWall", {kSand10ft}, 60, 120, 1, 121},
        // Soil ending 20 in above the tip: the last layer reaches the tip.
        CountCase{"SoilEndsAboveTip", {{4, 100, 0.07, 0, 30}}, 60, 120, 1, 121},
        // Soil below the tip: cut at the tip, the deeper layer left out.
        CountCase{"SoilBelowTip", {{4, 130, 0.07, 0, 30}, {4, 200, 0.07, 0, 30}}, 60, 120, 1, 121},
        // A layer of 0.4 in has no step of its own.
        CountCase{"LayerThinnerThanHalfAStep",
                  {{4, 60, 0.07, 0, 30}, {4, 60.4, 0.07, 0, 30}, kSand10ft},
                  60,
                  120,
                  1,
                  121},
        // Twenty steps per metre: a 3 m wall has 1 + 60 records.
        CountCase{"ThreeMetreWall", {{4, 3, 18, 0, 30}}, 1.5, 3, 20, 61}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// ---- pressures -------------------------------------------------------------------

TEST(Pressures, DrySand) {
  // Ka g z above the excavation at 60 in, held at Ka g 60 below; passive Kp g z.
  const Generation g = prepare(soil_of(60, 1e6, {kSand10ft}), 120);
  const common::PressureProfile p = generate_profile(g.table, g.in);
  const double K = ka(30), g7 = 0.07;
  for (int z : {1, 30, 60}) {
    EXPECT_NEAR(at_depth(p, z).net, K * g7 * z, 1e-12) << z;
    EXPECT_NEAR(at_depth(p, z).total, K * g7 * z, 1e-12) << z;
    EXPECT_NEAR(at_depth(p, z).passive, g.table.rows[0].KP * g7 * z, 1e-12) << z;
    EXPECT_NEAR(at_depth(p, z).at_rest, (1 - std::sin(30 / static_cast<double>(57.2958f))) * g7 * z,
                1e-12)
        << z;
  }
  for (int z : {61, 90, 120}) EXPECT_NEAR(at_depth(p, z).total, K * g7 * 60, 1e-12) << z;
  // Below the excavation the passive and at-rest columns keep rising with the layer's own gradient.
  EXPECT_NEAR(at_depth(p, 90).passive - at_depth(p, 80).passive, 10 * g.table.rows[1].KP * g7,
              1e-12);
  // The first record carries nothing without a uniform surcharge; its at-rest column is 0.
  for (int col = 2; col <= 12; ++col) EXPECT_EQ(p.records[0].column(col), 0.0);
}

TEST(Pressures, SubmergedSandWithWater) {
  // Water at 24 in: below it the buoyant weight and the water pressure.
  common::Soil soil = soil_of(60, 24, {kSand10ft});
  const Generation g = prepare(soil, 120);
  EXPECT_EQ(g.in.IWATER, 1);  // the water table lies above the excavation
  const common::PressureProfile p = generate_profile(g.table, g.in);
  const double K = ka(30), gs = 0.07, w = kWaterEnglish;
  const auto effective = [&](double z) { return z <= 24 ? gs * z : gs * 24 + (gs - w) * (z - 24); };
  for (int z : {12, 24, 48, 60}) {
    const double water = z > 24 ? w * (z - 24) : 0.0;
    EXPECT_NEAR(at_depth(p, z).net, K * effective(z) + water, 1e-12) << z;
    EXPECT_NEAR(at_depth(p, z).total, K * effective(z) + water, 1e-12) << z;
    EXPECT_NEAR(at_depth(p, z).water, water, 1e-12) << z;
  }
  // Below the excavation the net holds the earth and water of the excavation
  // level, while the water column keeps growing.
  EXPECT_NEAR(at_depth(p, 90).net, K * effective(60) + w * 36, 1e-12);
  EXPECT_NEAR(at_depth(p, 90).water, w * 66, 1e-12);
  EXPECT_NEAR(at_depth(p, 90).total, K * effective(60) + w * 66, 1e-12);
}

TEST(Pressures, LayeredPartlySubmergedBackfillByHand) {
  // Sand 0.065 pci phi 34 to 36 in, sand 0.072 pci phi 28 below; water at
  // 48 in, excavation at 84 in, uniform surcharge 1 psi; wall 120 in.
  common::Soil soil = soil_of(84, 48, {{4, 36, 0.065, 0, 34}, {4, 120, 0.072, 0, 28}});
  soil.QUNIF = 1.0;
  const Generation g = prepare(soil, 120);
  const common::PressureProfile p = generate_profile(g.table, g.in);
  const double w = kWaterEnglish, K1 = ka(34), K2 = ka(28);
  // 30 in: 1 + 0.065 x 30 = 2.95 psi vertical.
  EXPECT_NEAR(at_depth(p, 30).net, K1 * 2.95, 1e-12);
  EXPECT_NEAR(at_depth(p, 30).uniform_surcharge, K1 * 1.0, 1e-12);  // the uniform surcharge's share
  EXPECT_NEAR(at_depth(p, 30).earth, K1 * 1.95, 1e-12);
  // 72 in: 1 + 0.065 x 36 + 0.072 x 12 + (0.072 - w) x 24 effective, 24 in of water.
  const double s72 = 1 + 0.065 * 36 + 0.072 * 12 + (0.072 - w) * 24;
  EXPECT_NEAR(at_depth(p, 72).net, K2 * s72 + w * 24, 1e-12);
  // 100 in, below the excavation: the values of 84 in.
  const double s84 = 1 + 0.065 * 36 + 0.072 * 12 + (0.072 - w) * 36;
  EXPECT_NEAR(at_depth(p, 100).net, K2 * s84 + w * 36, 1e-12);
}

TEST(Pressures, DryCohesiveLayerFloorsRiseWithTheRecordIndex) {
  // Clay c = 3 psi, 0.07 pci: the net is negative down to 2c / (g sqrt Ka) = 85.7 in.
  const Generation g = prepare(soil_of(100, 1e6, {{1, 120, 0.07, 3, 0}}), 120);
  const common::PressureProfile p = generate_profile(g.table, g.in);
  for (int z = 1; z <= 85; ++z) {
    const auto& r = at_depth(p, z);
    const double tiny = static_cast<double>(static_cast<float>(z + 1) * 1e-12f);
    EXPECT_EQ(r.net, tiny) << z;
    EXPECT_EQ(r.earth, tiny) << z;
    EXPECT_GT(r.net, p.records[static_cast<std::size_t>(z) - 1].net) << z;
  }
  EXPECT_GT(at_depth(p, 90).net, 1e-5);
}

TEST(Pressures, WaterStandingInTheExcavation) {
  // All submerged sand, excavation at 60 in, water in front of the wall at 24 in.
  common::Soil soil = soil_of(60, 0, {kSand10ft});
  soil.DWTE = 24;
  soil.IWATER = 1;
  const Generation g = prepare(soil, 120);
  const common::PressureProfile p = generate_profile(g.table, g.in);
  const double K = ka(30), gb = 0.07 - kWaterEnglish, w = kWaterEnglish;
  EXPECT_NEAR(at_depth(p, 12).net, K * gb * 12 + w * 12, 1e-12);  // above the water in front
  EXPECT_NEAR(at_depth(p, 48).net, K * gb * 48 + w * 48 - w * 24, 1e-12);
  EXPECT_NEAR(at_depth(p, 90).net, K * gb * 60 + w * 60 - w * 36, 1e-12);
  EXPECT_NEAR(at_depth(p, 90).water, w * 90 - w * 66, 1e-12);  // net water column
}

// ---- apparent-pressure envelopes ----------------------------------------------------

TEST(Envelope, TwoAnchorsInSand) {
  // Dry sand, free height 240 in, anchors at 48 and 144 in, wall 360 in.
  const double H = 240, z1 = 48, zn = 144, K = ka(30), gs = 0.07;
  Generation g =
      prepare(soil_of(H, 1e6, {{4, 360, gs, 0, 30}}), 360, ProfileKind::ApparentEnvelope);
  g.in.supports = {z1, zn, 2};
  const common::PressureProfile p = generate_profile(g.table, g.in);
  // The resultant of Ka g z over the free height, then 1.3 R spread.
  const double R = K * gs * H * H / 2;
  const double q = 1.3 * R / (H - z1 / 3 - (H - zn) / 3);
  const double rise = 2 * z1 / 3, fall_start = H - 2 * (H - zn) / 3, fall = 2 * (H - zn) / 3;
  struct Point {
    int z;
    double value;
  };
  for (const Point& pt : {Point{16, q * 16 / rise}, Point{32, q}, Point{100, q}, Point{176, q},
                          Point{200, q - (200 - fall_start) * q / fall}}) {
    const auto& r = at_depth(p, pt.z);
    EXPECT_NEAR(r.net, pt.value, 1e-9) << pt.z;
    EXPECT_NEAR(r.apparent_earth, pt.value, 1e-9) << pt.z;
    EXPECT_NEAR(r.total, pt.value, 1e-9) << pt.z;
  }
  // The excavation level twice: enveloped, then as generated; all counted.
  ASSERT_EQ(p.records.size(), 1u + 360u + 1u);
  EXPECT_DOUBLE_EQ(p.records[240].depth, H);
  EXPECT_DOUBLE_EQ(p.records[241].depth, H);
  EXPECT_NEAR(p.records[240].total, 0.0, 1e-9);
  EXPECT_NEAR(p.records[241].total, K * gs * H, 1e-12);
  EXPECT_EQ(p.records[241].apparent_earth, 0.0);
  EXPECT_NEAR(p.records[300].total, K * gs * H, 1e-12);  // depth 299
}

TEST(Envelope, NoSupportCarriesNoPressure) {
  Generation g = prepare(soil_of(60, 24, {kSand10ft}), 120, ProfileKind::ApparentEnvelope);
  const common::PressureProfile p = generate_profile(g.table, g.in);
  ASSERT_EQ(p.records.size(), 122u);
  for (int z = 1; z <= 60; ++z) {
    const auto& r = at_depth(p, z);
    EXPECT_EQ(r.net, 0.0) << z;
    EXPECT_EQ(r.apparent_earth, 0.0) << z;
    EXPECT_DOUBLE_EQ(r.total, r.surcharge_table + r.water) << z;  // the water alone
  }
}

TEST(Envelope, OptionalCoefficientWithAnExtraRecord) {
  // Sand with KOPT 0.4, one anchor at 24 in, free height 60 in, water at 48 in.
  common::Soil soil = soil_of(60, 48, {{4, 120, 0.07, 0, 30, 0.4}});
  Generation g = prepare(soil, 120, ProfileKind::ApparentOptional);
  g.in.supports = {24, 24, 1};
  const common::PressureProfile p = generate_profile(g.table, g.in);
  const double w = kWaterEnglish;
  const double pe = 0.4 * (0.07 * 60 - w * 12);  // KOPT times the effective stress at 60 in
  // One support: rise to 16 in, plateau to 20 + 16 = 36 in, fall over 24 in.
  EXPECT_NEAR(at_depth(p, 8).apparent_earth, pe * 8 / 16, 1e-12);
  EXPECT_NEAR(at_depth(p, 30).apparent_earth, pe, 1e-12);
  EXPECT_NEAR(at_depth(p, 48).apparent_earth, pe - 12 * pe / 24, 1e-12);
  EXPECT_NEAR(at_depth(p, 30).total, pe, 1e-12);
  EXPECT_EQ(at_depth(p, 50).water, 0.0);
  // Records: top, 60 enveloped, the extra copy, 60 as generated, 60 below.
  ASSERT_EQ(p.records.size(), 1u + 60u + 1u + 1u + 60u);
  EXPECT_EQ(p.records[61], p.records[60]);
  EXPECT_DOUBLE_EQ(p.records[62].depth, 60);
  // Below the excavation the water joins the earth column.
  const auto& deep = p.records[62 + 30];  // depth 90
  EXPECT_DOUBLE_EQ(deep.depth, 90);
  EXPECT_EQ(deep.water, 0.0);
  EXPECT_EQ(deep.apparent_earth, 0.0);
  EXPECT_NEAR(deep.earth, 0.4 * (0.07 * 60 - w * 12) + w * 42, 1e-12);
}

TEST(Envelope, SoftClayOnTopRisesOverAQuarterAndHoldsToTheExcavation) {
  common::Soil soil = soil_of(80, 1e6, {{1, 160, 0.07, 1, 0, 0.5}});
  Generation g = prepare(soil, 160, ProfileKind::ApparentOptional);
  g.in.supports = {10, 40, 2};
  const common::PressureProfile p = generate_profile(g.table, g.in);
  const double pe = 0.5 * 0.07 * 80;
  EXPECT_NEAR(at_depth(p, 10).apparent_earth, pe * 10 / 20, 1e-12);
  EXPECT_NEAR(at_depth(p, 20).apparent_earth, pe, 1e-12);
  EXPECT_NEAR(at_depth(p, 80).apparent_earth, pe, 1e-12);
}

}  // namespace
}  // namespace lumbor::pressure
