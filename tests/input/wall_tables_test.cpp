/*
 * Checks the readers of the wall tables: the wall sections, the elastic and nonlinear cross
 * sections, the user EI sets and the thrust levels of each section. Each test builds a text in
 * memory, wraps it in a FreeReader and appends a sentinel integer, so the value read after the
 * call shows the reader consumed exactly the records it owns. Record counts come either from a
 * Control built by control_with or from count fields inside the text, and the tests pin both the
 * records each count governs and the storage limit it may not exceed. read_section_tables fills
 * levels of the cross sections already in the Wall, so the tests either read cross sections first
 * or resize the vector beforehand.
 */
#include "input/wall_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

#include "common/errors.h"
#include "common/limits.h"

namespace lumbor::input {
namespace {

// A reader over `text` that stays alive with its stream.
struct Input {
  explicit Input(const std::string& text) : in(text), reader(in) {}
  std::istringstream in;
  common::FreeReader reader;
};

// The next record after the tables: shows where the reading stopped.
int sentinel(common::FreeReader& reader) {
  int value = 0;
  reader.read(value);
  return value;
}

// An elastic cross section: D top 1..8, P top 11..20, SECX 0.5; bottom (when
// tapered) D 21..28, P 31..40, SECX 0.7; catalogue options and name.
std::string elastic_text(int kshape, int ktaper, const std::string& name = "'GEN 1'") {
  // The fourth header field is 0 here and 1 in nonlinear_text, and the sections read from these
  // texts test as elastic and nonlinear respectively; the first two fields land in head1 and
  // head2.
  std::string t = "9 8 " + std::to_string(kshape) + " 0\n" + name + "\n";
  t += "1 2 3 4 5 6 7 8\n";
  // KTAPER follows SECX on the second record, and only a positive value adds the two bottom
  // records.
  t += "11 12 13 14 15 16 17 18 19 20 0.5 " + std::to_string(ktaper) + "\n";
  if (ktaper > 0) {
    t += "21 22 23 24 25 26 27 28\n";
    t += "31 32 33 34 35 36 37 38 39 40 0.7\n";
  }
  // The catalogue record holds KCAT, KCAT2, THICK, KCAT3 and KCAT4, then comes the catalogue name;
  // quoted names are stored without their quotes.
  t += "5 6 0.375 7 8\n'W14X90'\n";
  return t;
}

// The counts that steer the nonlinear records.
struct NonlinearCounts {
  int K10 = 0, K22 = 0, K23 = 0, K35 = 0, K36 = 0;
};

// A nonlinear cross section whose every real R[i] is 100 + i and every other
// integer K[i] is i, so that a field read into the wrong place shows. Bar k
// holds 1000k + 1 .. 1000k + 5, strand k 2000k + 1 .., N11 value k 3000 + k,
// N14 value k 4000 + k. `stop_after` ends the text after that record (N5, N8).
std::string nonlinear_text(const NonlinearCounts& n, int stop_after = 14) {
  const auto s = [](int v) { return std::to_string(v); };
  std::string t = "0 0 0 1\n'SHAFT'\n";
  t += "1 2 3 4 5 6 7 8 9\n";                                // N1
  // N2 starts with KNLTYPE 2 and holds R1 to R10; N3 holds R11 to R16, then K2 to K5.
  t += "2 101 102 103 104 105 106 107 108 109 110\n";        // N2
  t += "111 112 113 114 115 116 2 3 4 5\n";                  // N3
  t += "'HP14X73'\n";                                        // N4
  // N5 holds K6 to K9, the bar count K10, R17 to R21 and K11; N6 holds K12 to K17 and R22 to R25.
  t += "6 7 8 9 " + s(n.K10) + " 117 118 119 120 121 11\n";  // N5
  // Used by the bars limit case, where the text must end right after the over-capacity count.
  if (stop_after == 5) return t;
  t += "12 13 14 15 16 17 122 123 124 125\n";  // N6
  for (int k = 1; k <= n.K10; ++k) {           // N7
    for (int i = 1; i <= 5; ++i) t += s(1000 * k + i) + " ";
    t += "\n";
  }
  // N8 holds K18 to K21, the strand count K22, R26 to R30, then R37 and R38 out of sequence.
  t += "18 19 20 21 " + s(n.K22) + " 126 127 128 129 130 137 138\n";  // N8
  if (stop_after == 8) return t;
  for (int k = 1; k <= n.K22; ++k) {  // N9
    for (int i = 1; i <= 5; ++i) t += s(2000 * k + i) + " ";
    t += "\n";
  }
  // N10 puts the count K23 first, then K24, K25, R31 and R32; N12 holds K26 to K32 and R33 to R36;
  // N13 holds K33, K34, the counts K35 and K36, then R39 and R40.
  t += s(n.K23) + " 24 25 131 132\n";                        // N10
  for (int k = 1; k <= n.K23; ++k) t += s(3000 + k) + "\n";  // N11
  t += "26 27 28 29 30 31 32 133 134 135 136\n";             // N12
  t += "33 34 " + s(n.K35) + " " + s(n.K36) + " 139 140\n";  // N13
  // N14 has K35 values and is written only when both K35 and K36 are positive, which is the
  // condition the tests expect of the reader.
  if (n.K35 > 0 && n.K36 > 0) {
    for (int k = 1; k <= n.K35; ++k) t += s(4000 + k) + "\n";  // N14
  }
  return t;
}

// Sets NWSEC, NCSEC and NNLEI and leaves the rest of Control at its defaults.
common::Control control_with(int nwsec, int ncsec, int nnlei) {
  common::Control c;
  c.NWSEC = nwsec;
  c.NCSEC = ncsec;
  c.NNLEI = nnlei;
  return c;
}

TEST(WallSections, ReadInOrder) {
  // The second record mixes a comma with blanks, and the 7 after both records must be the next
  // value read.
  Input input("0 10.5 1\n10.5, 30 2 99\n7\n");
  common::Wall wall;
  read_wall_sections(input.reader, control_with(2, 2, 0), wall);
  // XTOP, XBOT, ISEC; the value left over on the second line is not read.
  EXPECT_EQ(wall.sections, (std::vector<common::WallSection>{{0.0, 10.5, 1}, {10.5, 30.0, 2}}));
  EXPECT_EQ(sentinel(input.reader), 7);
}

TEST(ElasticSection, UntaperedCopiesTopToBottom) {
  Input input(elastic_text(3, 0) + "77\n");
  common::Wall wall;
  read_cross_sections(input.reader, control_with(1, 1, 0), wall);
  ASSERT_EQ(wall.cross_sections.size(), 1u);
  const common::CrossSection& c = wall.cross_sections[0];
  EXPECT_EQ(c.head1, 9);
  EXPECT_EQ(c.head2, 8);
  EXPECT_EQ(c.KSHAPE, 3);
  EXPECT_FALSE(c.nonlinear());
  EXPECT_EQ(c.SECNAME, "GEN 1");
  // With KTAPER 0 the eight D values and ten P values are copied unchanged into the bottom arrays,
  // and SECX_bot equals SECX_top.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(c.D_top[static_cast<std::size_t>(i)], i + 1.0);
    EXPECT_EQ(c.D_bot[static_cast<std::size_t>(i)], i + 1.0);
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(c.P_top[static_cast<std::size_t>(i)], i + 11.0);
    EXPECT_EQ(c.P_bot[static_cast<std::size_t>(i)], i + 11.0);
  }
  EXPECT_EQ(c.SECX_top, 0.5);
  EXPECT_EQ(c.SECX_bot, 0.5);
  EXPECT_EQ(c.KTAPER, 0);
  EXPECT_EQ(c.KCAT, 5);
  EXPECT_EQ(c.KCAT2, 6);
  EXPECT_EQ(c.THICK, 0.375);
  EXPECT_EQ(c.KCAT3, 7);
  EXPECT_EQ(c.KCAT4, 8);
  EXPECT_EQ(c.CATNAME, "W14X90");
  EXPECT_EQ(sentinel(input.reader), 77);
}

TEST(ElasticSection, TaperedReadsTwoMoreRecords) {
  // With KTAPER 1 the bottom arrays come from the two extra records (D 21 to 28, P 31 to 40, SECX
  // 0.7), and the catalogue record follows them.
  Input input(elastic_text(0, 1) + "77\n");
  common::Wall wall;
  read_cross_sections(input.reader, control_with(1, 1, 0), wall);
  const common::CrossSection& c = wall.cross_sections.at(0);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(c.D_top[static_cast<std::size_t>(i)], i + 1.0);
    EXPECT_EQ(c.D_bot[static_cast<std::size_t>(i)], i + 21.0);
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(c.P_top[static_cast<std::size_t>(i)], i + 11.0);
    EXPECT_EQ(c.P_bot[static_cast<std::size_t>(i)], i + 31.0);
  }
  EXPECT_EQ(c.SECX_top, 0.5);
  EXPECT_EQ(c.SECX_bot, 0.7);
  EXPECT_EQ(c.CATNAME, "W14X90");
  EXPECT_EQ(sentinel(input.reader), 77);
}

struct CountCase {
  const char* name;
  NonlinearCounts counts;
  // Only the N14WhenBothCountsPositive case expects N14 values, because only it has both K35 and
  // K36 positive.
  std::size_t n14;  // N14 values expected
};

class NonlinearSection : public testing::TestWithParam<CountCase> {};

// The counted groups are read only for positive counts; every other field
// lands in its place whatever the counts, and the next cross section begins
// right after the last record.
TEST_P(NonlinearSection, CountedGroupsAndFieldsInPlace) {
  const CountCase& tc = GetParam();
  // A second, elastic section named NEXT follows, so a group read with the wrong length would
  // shift its header and fail the final checks.
  Input input(nonlinear_text(tc.counts) + elastic_text(0, 0, "'NEXT'"));
  common::Wall wall;
  read_cross_sections(input.reader, control_with(1, 2, 0), wall);
  ASSERT_EQ(wall.cross_sections.size(), 2u);
  const common::CrossSection& c = wall.cross_sections[0];
  EXPECT_TRUE(c.nonlinear());
  EXPECT_EQ(c.SECNAME, "SHAFT");
  for (int i = 0; i < 9; ++i) EXPECT_EQ(c.N1[static_cast<std::size_t>(i)], i + 1.0);
  EXPECT_EQ(c.KNLTYPE, 2);
  EXPECT_EQ(c.steel_name, "HP14X73");
  for (int i = 1; i <= 40; ++i) EXPECT_EQ(c.R[static_cast<std::size_t>(i)], 100.0 + i) << "R" << i;
  for (int i = 2; i <= 36; ++i) {
    // The five count fields hold the case's counts instead of their index, so they are checked
    // separately below.
    if (i == 10 || i == 22 || i == 23 || i == 35 || i == 36) continue;
    EXPECT_EQ(c.K[static_cast<std::size_t>(i)], i) << "K" << i;
  }
  EXPECT_EQ(c.K[10], tc.counts.K10);
  EXPECT_EQ(c.K[22], tc.counts.K22);
  EXPECT_EQ(c.K[23], tc.counts.K23);
  EXPECT_EQ(c.K[35], tc.counts.K35);
  EXPECT_EQ(c.K[36], tc.counts.K36);
  // Clamps a count at 0, since a negative count reads no records: with K10 = -1 the bars vector
  // must be empty.
  const auto records = [](int count) { return static_cast<std::size_t>(std::max(count, 0)); };
  ASSERT_EQ(c.bars.size(), records(tc.counts.K10));
  for (std::size_t k = 0; k < c.bars.size(); ++k) {
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(c.bars[k][static_cast<std::size_t>(i)],
                1000.0 * static_cast<double>(k + 1) + i + 1);
  }
  ASSERT_EQ(c.strands.size(), records(tc.counts.K22));
  for (std::size_t k = 0; k < c.strands.size(); ++k) {
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(c.strands[k][static_cast<std::size_t>(i)],
                2000.0 * static_cast<double>(k + 1) + i + 1);
  }
  ASSERT_EQ(c.n11.size(), records(tc.counts.K23));
  for (std::size_t k = 0; k < c.n11.size(); ++k)
    EXPECT_EQ(c.n11[k], 3000.0 + static_cast<double>(k + 1));
  ASSERT_EQ(c.n14.size(), tc.n14);
  for (std::size_t k = 0; k < c.n14.size(); ++k)
    EXPECT_EQ(c.n14[k], 4000.0 + static_cast<double>(k + 1));
  EXPECT_EQ(wall.cross_sections[1].SECNAME, "NEXT");
  EXPECT_FALSE(wall.cross_sections[1].nonlinear());
}

INSTANTIATE_TEST_SUITE_P(
    Counts, NonlinearSection,
    testing::Values(CountCase{"NoCountedRecords", {}, 0},
                    CountCase{"ThreeBarsBeforeN8", {3, 0, 0, 0, 0}, 0},
                    CountCase{"StrandsAndN11", {0, 2, 1, 0, 0}, 0},
                    CountCase{"NegativeCountsReadNothing", {-1, -2, -3, -1, 1}, 0},
                    CountCase{"N14WhenBothCountsPositive", {1, 1, 2, 2, 1}, 2},
                    CountCase{"NoN14WithoutEnablingValue", {0, 0, 0, 2, 0}, 0},
                    CountCase{"NoN14WithoutCount", {0, 0, 0, 0, 3}, 0}),
    [](const testing::TestParamInfo<CountCase>& case_info) { return case_info.param.name; });

// Every count is checked as soon as it is read: the records it governs are
// missing from these files, so reading on would meet the end of the file.
struct LimitCase {
  const char* name;
  common::Control control;
  std::string text;
  // Lets one parameter call either read_wall_sections alone or the three table readers in
  // sequence.
  std::function<void(common::FreeReader&, const common::Control&, common::Wall&)> read;
};

void read_all_tables(common::FreeReader& r, const common::Control& c, common::Wall& w) {
  // read_section_tables reads one level group for each cross section already in the Wall, so the
  // cross sections must be read first.
  read_cross_sections(r, c, w);
  read_user_ei_sets(r, c, w);
  read_section_tables(r, w);
}

class StorageLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(StorageLimit, TooMuchDataBeforeStoring) {
  const LimitCase& tc = GetParam();
  Input input(tc.text);
  common::Wall wall;
  try {
    tc.read(input.reader, tc.control, wall);
    FAIL() << "no error";
  } catch (const common::InputError& e) {
    EXPECT_STREQ(e.what(), "TOO MUCH DATA FOR AVAILABLE STORAGE");
    EXPECT_EQ(e.trailing_empty_lines, 2);
  }
}

// Each case exceeds by one a count of 100 (cross sections, bars, strands, user set points, thrust
// levels), 20 (user sets), 200 (level points) or kMaxWallSections. The empty texts show the counts
// taken from Control are refused before anything is read. In UserSetPoints the first set's three
// points are accepted, and the 101 in the second field of the second set's count record is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Counts, StorageLimit,
    testing::Values(LimitCase{"WallSections", control_with(common::kMaxWallSections + 1, 1, 0), "",
                              [](common::FreeReader& r, const common::Control& c, common::Wall& w) {
                                read_wall_sections(r, c, w);
                              }},
                    LimitCase{"CrossSections", control_with(1, 101, 0), "", read_all_tables},
                    LimitCase{"Bars", control_with(1, 1, 0), nonlinear_text({101, 0, 0, 0, 0}, 5),
                              read_all_tables},
                    LimitCase{"Strands", control_with(1, 1, 0),
                              nonlinear_text({0, 101, 0, 0, 0}, 8), read_all_tables},
                    LimitCase{"UserSets", control_with(1, 0, 21), "", read_all_tables},
                    LimitCase{"UserSetPoints", control_with(1, 0, 2),
                              "0\n5.0\n0 3\n1 0\n2 1\n3 2\n6.0\n0 101\n", read_all_tables},
                    LimitCase{"ThrustLevels", control_with(1, 1, 0), elastic_text(0, 0) + "0 101\n",
                              read_all_tables},
                    LimitCase{"LevelPoints", control_with(1, 1, 0),
                              elastic_text(0, 0) + "0 1\n10 0\n0 201\n", read_all_tables}),
    [](const testing::TestParamInfo<LimitCase>& case_info) { return case_info.param.name; });

// The counts at their capacities are accepted.
TEST(StorageLimit, CapacitiesThemselvesAccepted) {
  // One user set with 100 points, then one cross section with one level of 200 points; the first
  // field of each count record is 0 throughout.
  std::string text = "0\n1.5\n0 100\n";
  for (int k = 0; k < 100; ++k) text += "1 2\n";
  text += "0 1\n2.5 0\n0 200\n";
  for (int k = 0; k < 200; ++k) text += "3 4\n";
  Input input(text + "55\n");
  common::Wall wall;
  // The cross section is created directly, so read_section_tables has exactly one section to read
  // a level group for.
  wall.cross_sections.resize(1);
  read_user_ei_sets(input.reader, control_with(1, 1, 1), wall);
  read_section_tables(input.reader, wall);
  ASSERT_EQ(wall.user_sets.size(), 1u);
  EXPECT_EQ(wall.user_sets[0].points.size(), 100u);
  ASSERT_EQ(wall.cross_sections[0].levels.size(), 1u);
  EXPECT_EQ(wall.cross_sections[0].levels[0].points.size(), 200u);
  EXPECT_EQ(sentinel(input.reader), 55);
}

TEST(BendingStiffnessTables, UserSetsThenOneGroupPerSection) {
  const std::string text =
      "0\n"      // set header
      "100.0\n"  // set 1: thrust
      "0 2\n"    // point count
      "0 0\n"    // moment, curvature
      "50 0.001\n"
      "-20.5\n"  // set 2
      "0 1\n"
      "60 0.002\n"
      "0 0\n"  // section 1: no level
      "0 2\n"  // section 2: two levels
      "300 0\n"
      "0 2\n"
      "0 0\n"
      "80 0.004\n"
      "400 9\n"
      "0 1\n"
      "90 0.005\n"
      "66\n";
  Input input(text);
  common::Wall wall;
  // Two cross sections exist before reading, matching the two level groups in the text; the 9 in
  // the second level's record is kept in unused.
  wall.cross_sections.resize(2);
  read_user_ei_sets(input.reader, control_with(1, 2, 2), wall);
  read_section_tables(input.reader, wall);
  EXPECT_EQ(sentinel(input.reader), 66);

  ASSERT_EQ(wall.user_sets.size(), 2u);
  EXPECT_EQ(wall.user_sets[0].THRUST, 100.0);
  ASSERT_EQ(wall.user_sets[0].points.size(), 2u);
  EXPECT_EQ(wall.user_sets[0].points[1].BMOM, 50.0);
  EXPECT_EQ(wall.user_sets[0].points[1].CURV, 0.001);
  EXPECT_EQ(wall.user_sets[1].THRUST, -20.5);
  ASSERT_EQ(wall.user_sets[1].points.size(), 1u);
  EXPECT_EQ(wall.user_sets[1].points[0].BMOM, 60.0);
  EXPECT_EQ(wall.user_sets[1].points[0].CURV, 0.002);

  EXPECT_TRUE(wall.cross_sections[0].levels.empty());
  const auto& levels = wall.cross_sections[1].levels;
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].THRUST, 300.0);
  ASSERT_EQ(levels[0].points.size(), 2u);
  EXPECT_EQ(levels[0].points[1].BMOM, 80.0);
  EXPECT_EQ(levels[0].points[1].CURV, 0.004);
  EXPECT_EQ(levels[1].THRUST, 400.0);
  EXPECT_EQ(levels[1].unused, 9.0);
  ASSERT_EQ(levels[1].points.size(), 1u);
  EXPECT_EQ(levels[1].points[0].CURV, 0.005);
}

TEST(BendingStiffnessTables, NoUserSetsReadsNoSetHeader) {
  // With NNLEI 0 or -1 no set header and no sets are read, so the first record, 0 1, is already
  // the section's level count.
  for (int nnlei : {0, -1}) {
    Input input("0 1\n5 0\n0 1\n10 0.5\n");
    common::Wall wall;
    wall.cross_sections.resize(1);
    read_user_ei_sets(input.reader, control_with(1, 1, nnlei), wall);
    read_section_tables(input.reader, wall);
    EXPECT_TRUE(wall.user_sets.empty());
    ASSERT_EQ(wall.cross_sections[0].levels.size(), 1u);
    EXPECT_EQ(wall.cross_sections[0].levels[0].THRUST, 5.0);
    EXPECT_EQ(wall.cross_sections[0].levels[0].points.at(0).CURV, 0.5);
  }
}

TEST(WallTables, EndOfFileInsideARecordIsAnInputError) {
  // The text ends three values into the eight-value D record, and running out of input inside a
  // record throws InputError.
  Input input("0 0 0 0\n'CUT'\n1 2 3\n");
  common::Wall wall;
  EXPECT_THROW(read_cross_sections(input.reader, control_with(1, 1, 0), wall), common::InputError);
}

}  // namespace
}  // namespace lumbor::input
