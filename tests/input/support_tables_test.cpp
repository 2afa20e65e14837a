// Reading the loads table and the support table: field order, counts, the
// hand-over of each record before the next is read, and refused counts.
#include "input/support_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"

namespace lumbor::input {
namespace {

using common::LoadRow;
using common::RestraintRow;
using common::TieBack;

// What the handlers saw, with the line the reader stood on at each record.
struct Seen {
  // Each count handed to the count handler, in order; going by the tests below, the tie-back count
  // passed as an argument is never among them.
  std::vector<int> counts;
  std::vector<LoadRow> loads;
  std::vector<RestraintRow> restraints;
  std::vector<TieBack> tie_backs;
  std::vector<int> lines;  // reader line at each record handed on
  // The position of each record within its own table, starting at 1 for loads, restraints and
  // tie-backs alike.
  std::vector<int> ks;
};

struct Tables {
  explicit Tables(const std::string& text) : in(text), reader(in) {}

  // The loads table takes two handlers: one for the count and one called for each record with its
  // position and the record.
  void read_loads() {
    read_load_table(reader, {[this](int n) { seen.counts.push_back(n); },
                             [this](int k, const LoadRow& r) {
                               seen.ks.push_back(k);
                               seen.loads.push_back(r);
                               seen.lines.push_back(reader.line_number());
                             }});
  }
  // The support table reads the restraint count from the file but takes the tie-back count as
  // ntie; its three handlers receive the restraint count, each restraint and each tie-back.
  void read_supports(int ntie) {
    read_support_table(reader, ntie,
                       {[this](int n) { seen.counts.push_back(n); },
                        [this](int k, const RestraintRow& r) {
                          seen.ks.push_back(k);
                          seen.restraints.push_back(r);
                          seen.lines.push_back(reader.line_number());
                        },
                        [this](int k, const TieBack& t) {
                          seen.ks.push_back(k);
                          seen.tie_backs.push_back(t);
                          seen.lines.push_back(reader.line_number());
                        }});
  }

  std::istringstream in;
  common::FreeReader reader;
  Seen seen;
};

TEST(SupportTables, LoadRecordsInTheirFieldOrderEachHandedOnAsRead) {
  Tables t(
      "2\n"
      "1 0 4 10.0 2.5 -3\n"
      "2, 5, 6, 7.5, 0, 1E2\n"
      "0\n");
  t.read_loads();
  // KONT, IFROM, ITO, Q, T, P.
  const std::vector<LoadRow> loads = {{1, 0, 4, 10.0, 2.5, -3.0}, {2, 5, 6, 7.5, 0.0, 100.0}};
  EXPECT_EQ(t.seen.loads, loads);
  EXPECT_EQ(t.seen.counts, std::vector<int>{2});
  EXPECT_EQ(t.seen.ks, (std::vector<int>{1, 2}));
  // Each record reached its handler while the reader stood on that record's line.
  EXPECT_EQ(t.seen.lines, (std::vector<int>{2, 3}));
}

TEST(SupportTables, NoLoadsThenRestraintsAndTieBacks) {
  // The load count 0 and the restraint count 1 are the two counts handed on. The two tie-backs
  // follow the single restraint directly, with no count record of their own, so ks restarts at 1
  // and the lines run 3, 4, 5.
  Tables t(
      "0\n"
      "1\n"
      "3 5 1 200.0 1.5E6\n"
      "10.0 1.5 29E6 20 15 8 80000\n"
      "12.5 0.75 29E6 25 0 8 0\n");
  t.read_loads();
  t.read_supports(2);
  EXPECT_EQ(t.seen.counts, (std::vector<int>{0, 1}));
  EXPECT_TRUE(t.seen.loads.empty());
  // Stations first, continuation code third: IFROM, ITO, KONT, S, R.
  EXPECT_EQ(t.seen.restraints, (std::vector<RestraintRow>{{3, 5, 1, 200.0, 1.5e6}}));
  // XTB, ATB, ETB, LTB, ANGTB, STB, PTB; nothing derived yet.
  const std::vector<TieBack> tie_backs = {{10.0, 1.5, 29e6, 20.0, 15.0, 8.0, 80000.0},
                                          {12.5, 0.75, 29e6, 25.0, 0.0, 8.0, 0.0}};
  EXPECT_EQ(t.seen.tie_backs, tie_backs);
  EXPECT_EQ(t.seen.ks, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(t.seen.lines, (std::vector<int>{3, 4, 5}));
}

TEST(SupportTables, NoRestraintsTwoTieBacks) {
  // With a restraint count of 0 the tie-back records start on the very next line.
  Tables t(
      "0\n"
      "1 1 1 1 0 1 1\n"
      "2 1 1 1 0 1 1\n");
  t.read_supports(2);
  EXPECT_TRUE(t.seen.restraints.empty());
  ASSERT_EQ(t.seen.tie_backs.size(), 2u);
  EXPECT_EQ(t.seen.tie_backs[1].XTB, 2.0);
}

TEST(SupportTables, FieldsLeftOpenKeepTheRecordBefore) {
  // The slash ends the second record after Q, so T and P keep the 2.5 and -3 of the first record
  // instead of being reset.
  Tables t(
      "2\n"
      "1 0 4 10.0 2.5 -3\n"
      "1 5 6 7.5 /\n");
  t.read_loads();
  ASSERT_EQ(t.seen.loads.size(), 2u);
  EXPECT_EQ(t.seen.loads[1].Q, 7.5);
  EXPECT_EQ(t.seen.loads[1].T, 2.5);
  EXPECT_EQ(t.seen.loads[1].P, -3.0);
}

TEST(SupportTables, TwentyRestraintsAndTwentyTieBacksFit) {
  std::string text = "20\n";
  // Twenty restraint rows, then twenty tie-back rows: twenty is the capacity of each.
  for (int k = 1; k <= 20; ++k) text += std::to_string(k) + " " + std::to_string(k) + " 1 1 0\n";
  for (int k = 1; k <= 20; ++k) text += std::to_string(k) + " 1 1 1 0 1 1\n";
  Tables t(text);
  t.read_supports(20);
  EXPECT_EQ(t.seen.restraints.size(), 20u);
  EXPECT_EQ(t.seen.tie_backs.size(), 20u);
  EXPECT_EQ(t.seen.tie_backs.back().XTB, 20.0);
}

struct RefusedCount {
  std::string name;
  std::string text;
  bool loads;  // the loads table, else the support table
  int ntie;
  std::string message;
  int trailing_empty_lines;
};

// Negative counts are refused with no trailing empty lines, and over-capacity counts with two.
const RefusedCount kRefusedCounts[] = {
    {"NegativeLoadCount", "-1\n", true, 0, "ERROR -- NUMBER OF LOAD RECORDS -1 IS NEGATIVE", 0},
    {"NegativeRestraintCount", "-2\n", false, 0,
     "ERROR -- NUMBER OF RESTRAINT RECORDS -2 IS NEGATIVE", 0},
    {"NegativeTieBackCount", "0\n", false, -1, "ERROR -- NUMBER OF TIE BACKS -1 IS NEGATIVE", 0},
    {"TwentyOneRestraints", "21\n1 1 1 1 0\n", false, 0, "TOO MUCH DATA FOR AVAILABLE STORAGE", 2},
    {"TwentyOneTieBacks", "0\n1 1 1 1 0 1 1\n", false, 21, "TOO MUCH DATA FOR AVAILABLE STORAGE",
     2},
};

class RefusedCountTest : public testing::TestWithParam<RefusedCount> {};

// Nothing reaches any handler, not even the restraint count 0 in the tie-back cases, so every
// count is checked before the first one is handed on.
TEST_P(RefusedCountTest, RefusedBeforeAnyRecordIsHandedOn) {
  const RefusedCount& c = GetParam();
  Tables t(c.text);
  try {
    if (c.loads) {
      t.read_loads();
    } else {
      t.read_supports(c.ntie);
    }
    FAIL() << "no error";
  } catch (const common::InputError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
    EXPECT_EQ(e.trailing_empty_lines, c.trailing_empty_lines);
  }
  EXPECT_TRUE(t.seen.counts.empty());
  EXPECT_TRUE(t.seen.ks.empty());
}

INSTANTIATE_TEST_SUITE_P(Counts, RefusedCountTest, testing::ValuesIn(kRefusedCounts),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(SupportTables, FileEndingInsideTheTableIsAnInputError) {
  Tables t(
      "2\n"
      "1 0 4 10.0 2.5 -3\n");
  EXPECT_THROW(t.read_loads(), common::InputError);
  // The first record was handed on before the second read met the end of the file, and the error
  // does not take it back.
  EXPECT_EQ(t.seen.loads.size(), 1u);
}

}  // namespace
}  // namespace lumbor::input
