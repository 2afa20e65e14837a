// Layer forces above the excavation: the cracked clay layer, a submerged sand
// layer with its water forces and its undrained twin, surcharge forces, the
// net-force test and the current surcharge the echo leaves.
#include "pressure/layer_forces.h"

#include <gtest/gtest.h>

#include <cmath>

#include "pressure/coefficients.h"
#include "soil_fixture.h"

namespace lumbor::pressure {
namespace {

using testing_support::kWaterEnglish;
using testing_support::soil_of;

// The method's tangent, written out: Ka for friction angle phi.
double ka(double phi) {
  const double d = static_cast<double>(57.2958f);
  const double t = std::tan((45 - phi / 2) / d);
  return t * t;
}

WorkingLayerTable prepared(const common::Soil& soil, double QUNIF = 0.0) {
  WorkingLayerTable table = build_working_layers(soil);
  set_overburden_stress(table, QUNIF, soil.DWTB, kWaterEnglish);
  set_coefficients(table, 0.0, soil.HFREE, false);
  return table;
}

TEST(LayerForces, CrackedClayKeepsThePositiveTriangle) {
  // Clay 0-120 in, 0.07 pci, c = 3 psi, over sand; excavation at 120 in.
  // p(z) = Ka g z - 2 c sqrt(Ka) is negative down to the crack depth
  // zc = 2 c / (g sqrt(Ka)); only the triangle below it pushes.
  const common::Soil soil = soil_of(120, 1000, {{1, 120, 0.07, 3, 0}, {4, 240, 0.07, 0, 30}});
  WorkingLayerTable table = prepared(soil);
  const LayerForceSummary s = set_layer_forces(table, {}, 120, 1000, kWaterEnglish, 0);
  const double K = ka(0), g = 0.07, c = 3;
  const double zc = 2 * c / (g * std::sqrt(K));
  const double p_bottom = K * g * 120 - 2 * c * std::sqrt(K);
  const WorkingLayer& clay = table.rows[0];
  EXPECT_EQ(clay.PA1, 0.0);
  EXPECT_EQ(clay.PA2, 0.0);
  EXPECT_EQ(clay.PA3, 0.0);
  EXPECT_NEAR(clay.PA4, 0.5 * (120 - zc) * p_bottom, 1e-9);  // 41.14 lb/in
  EXPECT_NEAR(clay.Z3, 120 - (120 - zc) / 3, 1e-9);
  EXPECT_NEAR(s.net_force, clay.PA4, 1e-12);
  EXPECT_FALSE(s.net_negative());
  EXPECT_FALSE(s.water_rows);
}

TEST(LayerForces, WeightlessCohesiveLayerHasNoPositivePart) {
  // Without weight the pressure -2c sqrt(Ka) is the same at top and bottom: the
  // positive height is 0, not a division by zero.
  const common::Soil soil = soil_of(120, 1000, {{1, 120, 0.0, 3, 0}, {4, 240, 0.07, 0, 30}});
  WorkingLayerTable table = prepared(soil);
  const LayerForceSummary s = set_layer_forces(table, {}, 120, 1000, kWaterEnglish, 0);
  EXPECT_EQ(table.rows[0].PA4, 0.0);
  EXPECT_DOUBLE_EQ(table.rows[0].Z3, 120.0);
  EXPECT_EQ(s.net_force, 0.0);
  EXPECT_TRUE(s.net_negative());
}

TEST(LayerForces, SubmergedSandAndItsUndrainedTwin) {
  // Sand 0.07 pci, phi 30, in two layers 0-120 and 120-240; water at 60 in,
  // excavation at 240 in. Rows 0-60, 60-120, 120-240.
  const double g = 0.07, w = kWaterEnglish, K = ka(30);
  {
    const common::Soil soil =
        soil_of(240, 60, {{4, 120, g, 0, 30}, {4, 240, g, 0, 30}, {4, 300, g, 0, 30}});
    WorkingLayerTable table = prepared(soil);
    const LayerForceSummary s = set_layer_forces(table, {}, 240, 60, w, 0);
    ASSERT_EQ(table.IEXC, 4);
    const WorkingLayer& deep = table.rows[2];  // 120-240, below the water table
    // Overburden: effective stress at 120 in, constant over the layer.
    EXPECT_NEAR(deep.PA1, 120 * K * (120 * g - 60 * w), 1e-9);
    EXPECT_NEAR(deep.PA2, 0.5 * K * 120 * 120 * (g - w), 1e-9);  // buoyant weight
    EXPECT_EQ(deep.PA3, 0.0);
    EXPECT_NEAR(deep.PW1, 60 * w * 120, 1e-9);  // water pressure at the top, over 120 in
    EXPECT_NEAR(deep.PW2, 0.5 * w * 120 * 120, 1e-9);
    EXPECT_DOUBLE_EQ(deep.Z1, 180);
    EXPECT_DOUBLE_EQ(deep.Z2, 200);
    EXPECT_TRUE(deep.water_row);
    EXPECT_TRUE(table.rows[1].water_row);
    EXPECT_EQ(table.rows[1].PW1, 0.0);
    EXPECT_NEAR(table.rows[1].PW2, 0.5 * w * 60 * 60, 1e-12);
    EXPECT_FALSE(table.rows[0].water_row);
    EXPECT_TRUE(s.water_rows);
    EXPECT_EQ(s.IWATER, 1);
    // The whole active force: Ka times the area of the effective stress
    // (g z to 60 in, then buoyant below), plus the water triangle from 60 in.
    const double earth = K * (0.5 * g * 60 * 60 + 60 * g * 180 + 0.5 * (g - w) * 180 * 180);
    EXPECT_NEAR(s.net_force, earth + 0.5 * w * 180 * 180, 1e-9);
  }
  {
    // The same layers undrained (stiff clay without free water, phi 30): no water rows,
    // total unit weight, the flag left as given.
    const common::Soil soil =
        soil_of(240, 60, {{3, 120, g, 0, 30}, {3, 240, g, 0, 30}, {3, 300, g, 0, 30}});
    WorkingLayerTable table = prepared(soil);
    const LayerForceSummary s = set_layer_forces(table, {}, 240, 60, w, 0);
    const WorkingLayer& deep = table.rows[2];
    EXPECT_NEAR(deep.PA2, 0.5 * K * 120 * 120 * g, 1e-9);
    EXPECT_EQ(deep.PW1, 0.0);
    EXPECT_EQ(deep.PW2, 0.0);
    EXPECT_FALSE(deep.water_row);
    EXPECT_TRUE(s.water_rows);  // the water table lies above the excavation all the same
    EXPECT_EQ(s.IWATER, 1);
  }
}

TEST(LayerForces, ExcavationAtTheTopHasNoForce) {
  const common::Soil soil = soil_of(0, 1000, {{4, 240, 0.07, 0, 30}});
  WorkingLayerTable table = prepared(soil);
  const LayerForceSummary s = set_layer_forces(table, {}, 0, 1000, kWaterEnglish, 0);
  EXPECT_EQ(table.IEXC, 1);
  EXPECT_EQ(s.net_force, 0.0);
  EXPECT_TRUE(s.net_negative());
}

TEST(LayerForces, SurchargeForceAddsToTheOverburdenForce) {
  const common::Soil soil = soil_of(120, 1000, {{4, 120, 0.07, 0, 30}, {4, 240, 0.07, 0, 30}});
  WorkingLayerTable table = prepared(soil);
  CurrentSurcharge strip{60, 0, 0, 5.0, 40};
  CurrentSurcharge tiny{60, 0, 0, 5e-5, 40};  // below 1e-4 exerts no force
  WorkingLayerTable plain = table;
  set_layer_forces(table, strip, 120, 1000, kWaterEnglish, 0);
  set_layer_forces(plain, tiny, 120, 1000, kWaterEnglish, 0);
  const double expected = surcharge_force_over_layer(strip, 0, 120, 120).strip;
  EXPECT_GT(expected, 0.0);
  EXPECT_NEAR(table.rows[0].PA1 - plain.rows[0].PA1, expected, 1e-12);
  EXPECT_EQ(plain.rows[0].PA1, 0.0);
}

TEST(CurrentSurcharge, LastRowOfTheTableWithoutItsFactor) {
  common::Soil soil;
  soil.SX = 1, soil.SP = 2, soil.SL = 3, soil.SS = 4, soil.SB = 5;
  EXPECT_EQ(current_surcharge_after_echo(soil).SL, 3.0);  // no rows: the record's values
  soil.surcharges = {{3, 7.0, 10.0, 6.0, 0.0, 2.0}, {2, 9.0, 20.0, 0.0, 0.0, 3.0}};
  const CurrentSurcharge c = current_surcharge_after_echo(soil);
  EXPECT_EQ(c.SX, 20.0);
  EXPECT_EQ(c.SP, 0.0);
  EXPECT_EQ(c.SL, 9.0);
  EXPECT_EQ(c.SS, 0.0);
  EXPECT_EQ(c.SB, 6.0);  // the strip's width stays
}

}  // namespace
}  // namespace lumbor::pressure
