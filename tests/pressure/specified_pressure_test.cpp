// Surcharges added to a specified pressure table: the surcharge pressure at
// each record's depth times WA, the load per increment recomputed, and the
// free height the surcharge formulas need.
#include "pressure/specified_pressure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/errors.h"

namespace lumbor::pressure {
namespace {

constexpr double F(float v) { return static_cast<double>(v); }

common::PressureProfile profile_of(std::initializer_list<std::pair<double, double>> rows,
                                   double hinc) {
  common::PressureProfile profile;
  for (const auto& [depth, pressure] : rows) {
    common::PressureRecord r;
    r.depth = depth;
    r.net = pressure * hinc;
    r.net_without_surcharge = pressure;
    profile.records.push_back(r);
  }
  return profile;
}

// A line load of 1000 with factor 0.5 at 20 from a wall of free height 100
// (m = 0.2, the near-wall formula). A wall of 200 puts the grid points at
// every unit of depth.
common::Soil line_load_soil() {
  common::Soil soil;
  soil.HFREE = 100.0;
  soil.WA = 3.0;
  soil.WP = 99.0;  // not used in this path
  soil.surcharges.push_back({2, 1000.0, 20.0, 0.0, 0.0, 0.5});
  return soil;
}

// Near-wall line load pressure at grid depth z, worked out from the formula.
double line_near(double q, double H, double z) {
  const double n = z / H;
  const double s = F(0.16f) + n * n;
  return F(0.203f) * q * n / (H * s * s);
}

TEST(SpecifiedPressureSurcharge, AddedTimesWaAtEveryDepth) {
  const double hinc = 2.0;
  common::PressureProfile profile = profile_of({{0.5, 7.0}, {10.0, 8.0}, {50.5, 9.0}}, hinc);
  add_surcharge_pressure(profile, line_load_soil(), hinc, 200.0);

  // Depth 0.5 lies above the first grid point; depth 10 takes the grid point
  // just above it (9); depth 50.5 the one at 50. WA applies at every depth.
  const double sigma[] = {0.0, line_near(500.0, 100.0, 9.0), line_near(500.0, 100.0, 50.0)};
  const double specified[] = {7.0, 8.0, 9.0};
  ASSERT_EQ(profile.records.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& c = profile.records[i];
    EXPECT_NEAR(c.surcharge, 3.0 * sigma[i], 1e-12) << "record " << i;
    EXPECT_EQ(c.net_without_surcharge, specified[i]);
    EXPECT_NEAR(c.net, (specified[i] + 3.0 * sigma[i]) * hinc, 1e-12) << "record " << i;
  }
  EXPECT_GT(profile.records[2].surcharge, 1.0);  // the case is not vacuous: 3 x 3.62
}

TEST(SpecifiedPressureSurcharge, NothingToAdd) {
  const double hinc = 12.0;
  common::Soil no_rows = line_load_soil();
  no_rows.surcharges.clear();
  no_rows.HFREE = 0.0;
  common::PressureProfile profile = profile_of({{12.0, 5.0}}, hinc);
  const common::PressureProfile before = profile;
  add_surcharge_pressure(profile, no_rows, hinc, 120.0);
  EXPECT_EQ(profile.records, before.records);

  // No records: the surcharges act on nothing, and no free height is needed.
  common::Soil no_height = line_load_soil();
  no_height.HFREE = 0.0;
  common::PressureProfile empty;
  add_surcharge_pressure(empty, no_height, hinc, 120.0);
  EXPECT_TRUE(empty.records.empty());
}

TEST(SpecifiedPressureSurcharge, SurchargesNeedAFreeHeight) {
  for (double hfree : {0.0, -5.0, 0.999e-6, std::nan("")}) {
    common::Soil soil = line_load_soil();
    soil.HFREE = hfree;
    common::PressureProfile profile = profile_of({{12.0, 5.0}}, 12.0);
    try {
      add_surcharge_pressure(profile, soil, 12.0, 120.0);
      FAIL() << "free height " << hfree << " accepted";
    } catch (const common::InputError& e) {
      EXPECT_STREQ(e.what(),
                   "ERROR -- SURCHARGES NEED A FREE HEIGHT OF WALL HFREE ABOVE ZERO IN THE WALL "
                   "AND WATER RECORD");
    }
  }
  common::Soil least = line_load_soil();
  least.HFREE = F(1e-6f);
  common::PressureProfile profile = profile_of({{12.0, 5.0}}, 12.0);
  EXPECT_NO_THROW(add_surcharge_pressure(profile, least, 12.0, 120.0));
}

}  // namespace
}  // namespace lumbor::pressure
