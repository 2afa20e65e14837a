// The supports that shape the apparent-pressure envelope and its geometry.
#include "pressure/apparent_envelope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumbor::pressure {
namespace {

struct SupportCase {
  const char* name;
  std::vector<std::pair<int, int>> restraints;  // FROM, TO
  std::vector<int> tie_back_stations;
  double z1, zn;
  int ns;
};

class Supports : public ::testing::TestWithParam<SupportCase> {};

TEST_P(Supports, OneStationRowsAboveTheExcavation) {
  const SupportCase& c = GetParam();
  common::Supports s;
  for (auto [from, to] : c.restraints) s.restraints.push_back({from, to, 1, 1e6, 0});
  for (int station : c.tie_back_stations) {
    common::TieBack t;
    t.station = station;
    s.tie_backs.push_back(t);
  }
  // Stations 12 in apart, excavation at 240 in (station 20).
  const EnvelopeSupports e = envelope_supports(s, 12.0, 240.0);
  EXPECT_EQ(e.ns, c.ns);
  EXPECT_DOUBLE_EQ(e.z1, c.z1);
  EXPECT_DOUBLE_EQ(e.zn, c.zn);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, Supports,
    ::testing::Values(SupportCase{"TwoTieBacks", {}, {4, 12}, 48, 144, 2},
                      SupportCase{"NoSupports", {}, {}, 0, 0, 0},
                      // A base restraint listed first, below the excavation, is no support
                      // of the retained soil.
                      SupportCase{"BaseRestraintFirst", {{30, 30}, {2, 2}}, {8}, 24, 96, 2},
                      // A restraint spread over stations is not a support point.
                      SupportCase{"SpreadRestraint", {{0, 5}}, {10}, 120, 120, 1},
                      // Listed bottom up: the shallowest is still z1.
                      SupportCase{"BottomUp", {}, {15, 3}, 36, 180, 2},
                      // At the excavation level is not above it.
                      SupportCase{"AtTheExcavation", {}, {20}, 0, 0, 0}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(Shape, OneSupportFallsToTheExcavation) {
  const EnvelopeShape s = envelope_shape({30, 30, 1}, 120, false);
  EXPECT_DOUBLE_EQ(s.rise_end, 20);
  EXPECT_DOUBLE_EQ(s.plateau_end, 60);
  EXPECT_DOUBLE_EQ(s.fall, 60);
  EXPECT_DOUBLE_EQ(envelope_value(s, 3.0, 120), 0.0);
  EXPECT_DOUBLE_EQ(envelope_value(s, 3.0, 90), 1.5);
  EXPECT_DOUBLE_EQ(envelope_ordinate({30, 30, 1}, 120, 100), 3.9 * 100 / 240);
}

}  // namespace
}  // namespace lumbor::pressure
