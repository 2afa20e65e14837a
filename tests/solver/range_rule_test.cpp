// The range rule: one segment with its halved ends, and the chaining of rows by
// CONTD, checked against values worked out station by station.
#include "solver/range_rule.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/station_array.h"

namespace lumbor::solver {
namespace {

using common::StationArray;

constexpr int kN = 20;  // grid of 20 increments: stations -3 .. 23
constexpr double kTol = 1e-12;

StationArray grid() {
  StationArray a;
  a.reset(kN);
  return a;
}

// Compares every station of the array with expected(s).
void ExpectStations(const StationArray& a, const std::function<double(int)>& expected) {
  for (int s = StationArray::kFirst; s <= a.last_station(); ++s) {
    EXPECT_NEAR(a[s], expected(s), kTol) << "station " << s;
  }
}

struct SegmentCase {
  std::string name;
  int a, b;
  double va, vb;
  std::function<double(int)> expected;
};

const SegmentCase kSegmentCases[] = {
    {"SingleStationTakesFullValue", 5, 5, 7.0, 7.0, [](int s) { return s == 5 ? 7.0 : 0.0; }},
    {"UniformRangeHalvedAtEnds", 2, 6, 4.0, 4.0,
     [](int s) {
       if (s == 2 || s == 6) return 2.0;
       return s > 2 && s < 6 ? 4.0 : 0.0;
     }},
    // 0 at station 0 rising by 2 per station to 8 at station 4; ends halved.
    {"LinearRangeHalvedAtEnds", 0, 4, 0.0, 8.0,
     [](int s) {
       if (s == 4) return 4.0;
       return s >= 0 && s < 4 ? 2.0 * s : 0.0;
     }},
    {"RangeOverWholeArray", -3, 23, 1.0, 1.0, [](int s) { return s == -3 || s == 23 ? 0.5 : 1.0; }},
};

class SegmentTest : public testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentTest, SpreadsOverStations) {
  const SegmentCase& c = GetParam();
  StationArray a = grid();
  distribute_segment(a, c.a, c.b, c.va, c.vb);
  ExpectStations(a, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Segments, SegmentTest, testing::ValuesIn(kSegmentCases),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(Segment, EndBelowStartIsRefusedAndLeavesTheArray) {
  StationArray a = grid();
  try {
    distribute_segment(a, 6, 5, 1.0, 1.0);
    FAIL() << "no error";
  } catch (const common::InputError& e) {
    EXPECT_STREQ(e.what(), "ERROR STOP -- STATIONS NOT IN ORDER");
  }
  ExpectStations(a, [](int) { return 0.0; });
}

TEST(Segment, StationOffTheArrayIsAProgrammingError) {
  StationArray a = grid();
  EXPECT_THROW(distribute_segment(a, 20, 24, 1.0, 1.0), std::out_of_range);
  EXPECT_THROW(distribute_segment(a, -4, 0, 1.0, 1.0), std::out_of_range);
  ExpectStations(a, [](int) { return 0.0; });
}

TEST(Segment, TwoSegmentsMeetingAtAStationAverageThere) {
  StationArray a = grid();
  distribute_segment(a, 0, 5, 2.0, 2.0);
  distribute_segment(a, 5, 10, 6.0, 6.0);
  EXPECT_NEAR(a[5], (2.0 + 6.0) / 2, kTol);
  EXPECT_NEAR(a[4], 2.0, kTol);
  EXPECT_NEAR(a[6], 6.0, kTol);
}

// ---- chaining by CONTD -------------------------------------------------------------

struct Row {
  RangeRow row;
  double value;
  RowCase expected_case;
};

struct ChainCase {
  std::string name;
  std::vector<Row> rows;
  std::function<double(int)> expected;
};

const ChainCase kChainCases[] = {
    {"Standalone",
     {{{3, 7, 0}, 5.0, RowCase::kStandalone}},
     [](int s) {
       if (s == 3 || s == 7) return 2.5;
       return s > 3 && s < 7 ? 5.0 : 0.0;
     }},
    // A triangle of loads: 0 at station 0, 10 at station 10, 0 at station 20.
    // Station 10 gets the two halves of the two segments, the full 10.
    {"TriangleOfThreeRows",
     {{{0, 0, 1}, 0.0, RowCase::kChainStart},
      {{10, 10, 1}, 10.0, RowCase::kChainMiddle},
      {{20, 20, 0}, 0.0, RowCase::kChainEnd}},
     [](int s) {
       if (s < 0 || s > 20) return 0.0;
       const double v = s <= 10 ? s : 20.0 - s;
       return s == 0 || s == 20 ? v / 2 : v;
     }},
    // The FROM of a chain end and the TO of a chain start are not used.
    {"UnusedFieldsIgnored",
     {{{2, -3, 1}, 4.0, RowCase::kChainStart}, {{23, 6, 0}, 4.0, RowCase::kChainEnd}},
     [](int s) {
       if (s == 2 || s == 6) return 2.0;
       return s > 2 && s < 6 ? 4.0 : 0.0;
     }},
    // A chain start remembers nothing beyond the next row: a standalone row
    // after a closed chain is a segment of its own.
    {"StandaloneAfterChain",
     {{{0, 0, 1}, 2.0, RowCase::kChainStart},
      {{0, 2, 0}, 2.0, RowCase::kChainEnd},
      {{15, 15, 0}, 9.0, RowCase::kStandalone}},
     [](int s) {
       if (s == 15) return 9.0;
       if (s == 0 || s == 2) return 1.0;
       return s == 1 ? 2.0 : 0.0;
     }},
    {"ChainStartAloneDistributesNothing",
     {{{4, 9, 1}, 3.0, RowCase::kChainStart}},
     [](int) { return 0.0; }},
};

class ChainTest : public testing::TestWithParam<ChainCase> {};

TEST_P(ChainTest, SpreadsRowsAndNamesTheirCases) {
  const ChainCase& c = GetParam();
  StationArray a = grid();
  RangeChain chain;
  std::array<StationArray*, 1> arrays = {&a};
  for (const Row& r : c.rows) {
    const std::array<double, 1> values = {r.value};
    EXPECT_EQ(chain.case_of(r.row.contd), r.expected_case);
    EXPECT_EQ(chain.apply(r.row, values, arrays), r.expected_case);
  }
  ExpectStations(a, c.expected);
  EXPECT_EQ(chain.open(), c.rows.back().row.contd == 1);
}

INSTANTIATE_TEST_SUITE_P(Chains, ChainTest, testing::ValuesIn(kChainCases),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(Chain, EachValueGoesToItsOwnArrayWithItsOwnEnds) {
  StationArray q = grid(), t = grid();
  RangeChain chain;
  const std::array<StationArray*, 2> arrays = {&q, &t};
  const std::array<double, 2> start = {0.0, 6.0}, end = {4.0, 6.0};
  chain.apply({0, 0, 1}, start, arrays);
  chain.apply({0, 2, 0}, end, arrays);
  // q rises 0, 2, 4 over stations 0..2, t is 6 throughout; ends halved.
  ExpectStations(q, [](int s) { return s == 1 ? 2.0 : s == 2 ? 2.0 : 0.0; });
  ExpectStations(t, [](int s) { return s == 0 || s == 2 ? 3.0 : s == 1 ? 6.0 : 0.0; });
}

TEST(Chain, SegmentRunningBackwardsIsRefused) {
  const std::array<double, 1> v = {1.0};
  const std::vector<std::vector<RangeRow>> tables = {
      {{8, 7, 0}},                        // standalone TO < FROM
      {{8, 8, 1}, {0, 7, 0}},             // chain end below the remembered start
      {{2, 2, 1}, {0, 9, 1}, {0, 5, 0}},  // the chain middle moved the start to 9
  };
  for (const auto& rows : tables) {
    StationArray a = grid();
    const std::array<StationArray*, 1> arrays = {&a};
    RangeChain chain;
    try {
      for (const RangeRow& r : rows) chain.apply(r, v, arrays);
      ADD_FAILURE() << "no error for a table of " << rows.size() << " rows";
    } catch (const common::InputError& e) {
      EXPECT_STREQ(e.what(), "ERROR STOP -- STATIONS NOT IN ORDER");
    }
  }
}

}  // namespace
}  // namespace lumbor::solver
