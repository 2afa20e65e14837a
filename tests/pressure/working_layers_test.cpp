// The working layer table: cuts at the excavation level and the backfill water
// table, the tolerance on boundaries, the row limit, the submerged flags and
// the effective overburden stress.
#include "pressure/working_layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "soil_fixture.h"

namespace lumbor::pressure {
namespace {

using testing_support::kWaterEnglish;
using testing_support::LayerData;
using testing_support::soil_of;

struct CutCase {
  const char* name;
  double HFREE, DWTB;
  std::vector<LayerData> layers;
  std::vector<double> tops;  // expected ZTOP of each row, then the bottom of the last
  int IEXC, IWTB;
  std::vector<bool> submerged;
};

class Cutting : public ::testing::TestWithParam<CutCase> {};

TEST_P(Cutting, RowsAndIndices) {
  const CutCase& c = GetParam();
  WorkingLayerTable table = build_working_layers(soil_of(c.HFREE, c.DWTB, c.layers));
  set_overburden_stress(table, 0.0, c.DWTB, kWaterEnglish);
  ASSERT_EQ(table.rows.size() + 1, c.tops.size());
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    EXPECT_DOUBLE_EQ(table.rows[i].ZTOP, c.tops[i]) << "row " << i + 1;
    EXPECT_DOUBLE_EQ(table.rows[i].bottom(), c.tops[i + 1]) << "row " << i + 1;
    EXPECT_EQ(table.rows[i].SUBM, c.submerged[i]) << "row " << i + 1;
  }
  EXPECT_DOUBLE_EQ(table.bottom, c.tops.back());
  EXPECT_EQ(table.IEXC, c.IEXC);
  EXPECT_EQ(table.IWTB, c.IWTB);
  EXPECT_FALSE(table.too_many);
}

const LayerData kSand{4, 240.0, 0.07, 0.0, 30.0};

INSTANTIATE_TEST_SUITE_P(
    Tables, Cutting,
    ::testing::Values(
        // One break depth: the layer holding it is split once.
        CutCase{"WaterAtExcavation", 120, 120, {kSand}, {0, 120, 240}, 2, 2, {false, true}},
        CutCase{
            "WaterAboveExcavation", 120, 60, {kSand}, {0, 60, 120, 240}, 3, 2, {false, true, true}},
        CutCase{"WaterBelowExcavation",
                60,
                180,
                {{4, 120, 0.07, 0, 30}, kSand},
                {0, 60, 120, 180, 240},
                2,
                4,
                {false, false, false, true}},
        // A boundary 4e-6 below a break depth is moved onto it: no sliver row.
        CutCase{"BoundaryWithinToleranceOfBreak",
                120,
                500,
                {{4, 120.000004, 0.07, 0, 30}, kSand},
                {0, 120, 240 - 0.000004},
                2,
                0,
                {false, false}},
        // The water table at the top of the wall is no cut; every row is submerged.
        CutCase{"WaterAtTheTop", 120, 0, {kSand}, {0, 120, 240}, 2, 1, {true, true}},
        // Deeper than every layer: nothing submerged, no water-table row.
        CutCase{"WaterBelowAllLayers", 120, 1000, {kSand}, {0, 120, 240}, 2, 0, {false, false}},
        // A layer without thickness ends the table.
        CutCase{"LayerWithoutThicknessEndsTable",
                60,
                1000,
                {{4, 120, 0.07, 0, 30}, {4, 120, 0.07, 0, 30}, kSand},
                {0, 60, 120},
                2,
                0,
                {false, false}},
        // The excavation below the soil: no layer top there.
        CutCase{"ExcavationBelowSoil", 300, 1000, {kSand}, {0, 240}, 0, 0, {false}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

std::vector<LayerData> layers_every_ten(int count) {
  std::vector<LayerData> layers;
  for (int i = 1; i <= count; ++i) layers.push_back({4, 10.0 * i, 0.07, 0.0, 30.0});
  return layers;
}

TEST(Cutting, TwentyRowsFitAndTwentyOneDoNot) {
  // Both break depths fall inside layers, so n layers give n + 2 rows.
  const WorkingLayerTable fits = build_working_layers(soil_of(15, 25, layers_every_ten(18)));
  EXPECT_EQ(fits.rows.size(), 20u);
  EXPECT_FALSE(fits.too_many);
  const WorkingLayerTable over = build_working_layers(soil_of(15, 25, layers_every_ten(19)));
  EXPECT_TRUE(over.too_many);
  EXPECT_EQ(over.rows.size(), 20u);
  const WorkingLayerTable twenty = build_working_layers(soil_of(15, 25, layers_every_ten(20)));
  EXPECT_TRUE(twenty.too_many);
}

TEST(Cutting, WaterTableAboveTheWallIsRefused) {
  try {
    build_working_layers(soil_of(120, -12, {kSand}));
    FAIL() << "no error";
  } catch (const common::InputError& e) {
    EXPECT_EQ(std::string(e.what()),
              "ERROR -- THE DEPTH TO THE WATER TABLE AT BACKFILL DWTB = -1.20000E+01 LIES ABOVE "
              "THE TOP OF THE WALL");
  }
}

TEST(Cutting, RockCarriesNoOptionalCoefficient) {
  const WorkingLayerTable table = build_working_layers(soil_of(
      60, 1000,
      {{4, 60, 0.07, 0, 30, 0.4}, {6, 120, 0.09, 500, 0, 0.4}, {7, 180, 0.09, 50, 0, 0.4}}));
  ASSERT_EQ(table.rows.size(), 3u);
  EXPECT_DOUBLE_EQ(table.rows[0].KOPT, 0.4);
  EXPECT_DOUBLE_EQ(table.rows[1].KOPT, 0.0);
  EXPECT_DOUBLE_EQ(table.rows[2].KOPT, 0.0);
  EXPECT_TRUE(table.rows[0].DRAINED);
}

TEST(Overburden, LayeredBackfillPartlySubmerged) {
  // Sand 0.07 pci to 100 in, clay 0.06 pci below; water at 60 in, excavation
  // at 100 in; uniform surcharge 2 psi. Rows: 0-60, 60-100, 100-200.
  common::Soil soil = soil_of(100, 60, {{4, 100, 0.07, 0, 32}, {1, 200, 0.06, 4, 0, 0.6}});
  WorkingLayerTable table = build_working_layers(soil);
  set_overburden_stress(table, 2.0, 60, kWaterEnglish);
  ASSERT_EQ(table.rows.size(), 3u);
  const double w = kWaterEnglish;
  EXPECT_DOUBLE_EQ(table.rows[0].SIGV, 2.0);
  EXPECT_DOUBLE_EQ(table.rows[1].SIGV, 2.0 + 60 * 0.07);
  // Effective stress at 100 in: total less 40 in of water.
  EXPECT_NEAR(table.rows[2].SIGV_printed, 2.0 + 100 * 0.07 - 40 * w, 1e-12);
  // The undrained clay with an optional coefficient takes the total stress.
  EXPECT_NEAR(table.rows[2].SIGV, 2.0 + 100 * 0.07, 1e-12);
  EXPECT_FALSE(table.rows[0].SUBM);
  EXPECT_TRUE(table.rows[1].SUBM);
  EXPECT_TRUE(table.rows[2].SUBM);
}

}  // namespace
}  // namespace lumbor::pressure
