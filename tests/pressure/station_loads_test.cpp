// Earth pressure on the stations: the load of each station interpolated at its
// own depth, the station range from the last record, the reuse of the station
// above past the last record, and profiles that reach below the wall.
#include "pressure/station_loads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/errors.h"

namespace lumbor::pressure {
namespace {

// Records of (depth, load per increment).
common::PressureProfile profile_of(const std::vector<std::pair<double, double>>& rows) {
  common::PressureProfile profile;
  for (const auto& [depth, load] : rows) {
    common::PressureRecord r;
    r.depth = depth;
    r.net = load;
    profile.records.push_back(r);
  }
  return profile;
}

struct LoadsCase {
  const char* name;
  std::vector<std::pair<double, double>> records;
  double h;
  std::vector<double> expected;  // stations 0 .. m
};

class StationLoads : public ::testing::TestWithParam<LoadsCase> {};

TEST_P(StationLoads, AtEachStationDepth) {
  const LoadsCase& c = GetParam();
  const std::vector<double> loads = station_loads(profile_of(c.records), c.h, 1000);
  ASSERT_EQ(loads.size(), c.expected.size());
  for (std::size_t k = 0; k < loads.size(); ++k) {
    EXPECT_NEAR(loads[k], c.expected[k], 1e-12) << "station " << k;
  }
}

// Records every 5 in with load z^2; stations every 12 in take the chord
// between the records around their depth, e.g. at 12: 100 + (225 - 100) 2/5.
std::vector<std::pair<double, double>> squares() {
  std::vector<std::pair<double, double>> r;
  for (int z = 0; z <= 40; z += 5) r.push_back({z, double(z) * z});
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, StationLoads,
    ::testing::Values(
        // m = nint(40 / 12) = 3; no summing of the records between stations.
        LoadsCase{"StationsFartherApartThanRecords", squares(), 12.0, {0.0, 150.0, 580.0, 1300.0}},
        // The last record at 30 gives m = nint(2.5) = 3; station 3 (36) lies
        // past it and takes the load of station 2.
        LoadsCase{"ProfileEndsAboveTheLastLoadedStation",
                  {{0, 0}, {30, 60}},
                  12.0,
                  {0.0, 24.0, 48.0, 48.0}},
        LoadsCase{"StationOnARecord", {{0, 10}, {12, 20}, {24, 40}}, 12.0, {0.0, 20.0, 40.0}},
        // One record: no record i >= 2 reaches any station, and station 0 has none.
        LoadsCase{"SingleRecord", {{24, 7}}, 12.0, {0.0, 0.0, 0.0}},
        LoadsCase{"NoRecords", {}, 12.0, {0.0}},
        // The last depth above half a station: no station is loaded.
        LoadsCase{"ShallowProfile", {{0, 1}, {5.9, 2}}, 12.0, {0.0}},
        // Two records at one depth below station 1: the lower record's load.
        LoadsCase{"FirstTwoRecordsAtOneDepth", {{12, 3}, {12, 5}, {24, 9}}, 12.0, {0.0, 5.0, 9.0}},
        // A first record below a station: the line through records 1 and 2.
        LoadsCase{
            "FirstRecordBelowTheStation", {{12, 10}, {24, 20}}, 6.0, {0.0, 5.0, 10.0, 15.0, 20.0}}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(AddStationLoads, AddedToQFromStationOne) {
  common::StationArray Q;
  Q.reset(4);  // stations -3 .. 7
  Q.fill(1.0);
  add_station_loads(profile_of({{0, 100}, {48, 500}}), 12.0, Q);
  // Station k at 12 k: 100 + 400 k / 4.
  const double expected[] = {1.0, 201.0, 301.0, 401.0, 501.0, 1.0};
  for (int k = 0; k <= 5; ++k) EXPECT_DOUBLE_EQ(Q[k], expected[k]) << "station " << k;
  EXPECT_EQ(Q[-1], 1.0);
}

TEST(AddStationLoads, BelowTheWallTipUpToTheLastStationHeld) {
  // A wall of 4 stations holds stations to 7: a profile to station 7 loads the
  // stations below the tip (the check below the wall then speaks); one to
  // station 8 cannot be held.
  common::StationArray Q;
  Q.reset(4);
  add_station_loads(profile_of({{0, 1}, {84, 1}}), 12.0, Q);
  EXPECT_EQ(Q[7], 1.0);

  common::StationArray R;
  R.reset(4);
  for (double last : {90.0, 1e300, std::nan("")}) {
    try {
      add_station_loads(profile_of({{0, 1}, {last, 1}}), 12.0, R);
      FAIL() << "a profile to " << last << " was accepted";
    } catch (const common::InputError& e) {
      EXPECT_EQ(std::string(e.what()).find("ERROR -- EARTH PRESSURE REACHES BELOW THE END OF THE "
                                           "WALL: THE LAST DEPTH "),
                0u);
    }
  }
  for (int k = -3; k <= 7; ++k) EXPECT_EQ(R[k], 0.0) << "station " << k;
}

TEST(AddStationLoads, MessageNamesTheDepthAndTheLastStation) {
  common::StationArray Q;
  Q.reset(4);
  try {
    add_station_loads(profile_of({{0, 1}, {90, 1}}), 12.0, Q);
    FAIL();
  } catch (const common::InputError& e) {
    EXPECT_STREQ(e.what(),
                 "ERROR -- EARTH PRESSURE REACHES BELOW THE END OF THE WALL: THE LAST DEPTH "
                 "9.00000E+01 LIES BELOW STATION 7");
  }
}

// Loads of opposite sign near the largest real have a difference beyond it:
// the load between them cannot be formed and the run ends with a message.
TEST(StationLoadsOfExtremePressures, AreRefusedWhereTheyCannotBeFormed) {
  try {
    station_loads(profile_of({{0.0, -1.7e308}, {12.0, 1.7e308}}), 6.0, 1000);
    FAIL() << "accepted";
  } catch (const common::InputError& e) {
    EXPECT_STREQ(e.what(), "ERROR -- EARTH PRESSURE LOAD AT STATION 1 IS TOO LARGE");
  }
}

}  // namespace
}  // namespace lumbor::pressure
