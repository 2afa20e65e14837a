// The specified active earth pressure table: its banner and heading, the echo
// of each row with the depth as given, the profile records it fills, and the
// counts it refuses.
#include "input/specified_pressure.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/errors.h"

namespace lumbor::input {
namespace {

// Returns n blanks, used to build the fixed-width lines of the expected report.
std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

struct Read {
  std::string report;
  common::PressureProfile profile;
  int next = 0;  // the value after the table
};

// Runs the reader on text with unit system iunit and increment hinc, then reads one more integer
// into next so the test can see the table's rows were consumed exactly; report holds whatever the
// call wrote.
Read read_table(const std::string& text, int iunit, double hinc) {
  std::istringstream in(text);
  common::FreeReader reader(in);
  std::ostringstream os;
  common::ReportWriter report(os);
  Read r;
  read_specified_pressure(reader, report, common::UnitSystem::of(iunit), hinc, r.profile);
  reader.read(r.next);
  r.report = os.str();
  return r;
}

const std::string kStars = B(6) + std::string(50, '*') + "\n";
// Banner and column heading lines come before every table, even one with no rows; only the units
// line after them changes with the unit system.
const std::string kBanner = "\n\n" + kStars + B(6) +
                            "*        SPECIFIED ACTIVE EARTH PRESSURE         *\n" + kStars +
                            "\n\n" + B(8) + " DEPTH         ACTIVE EARTH PRESSURE\n";
const std::string kDashes = B(8) + "--------       ------------------------\n";

TEST(SpecifiedPressure, EnglishEchoShowsDepthsInInches) {
  const Read r = read_table("3\n0 0\n60 50.5\n120, 100\n999\n", 1, 12.0);
  // Each echoed row is five blanks and the depth, then eight blanks and the pressure, both in a
  // twelve-character scientific format with five decimals; the depth is echoed as given, not
  // scaled by the increment.
  const std::string expected = kBanner + B(9) + " IN" + B(17) + " LBS/IN\n" + kDashes + B(5) +
                               " 0.00000E+00" + B(8) + " 0.00000E+00\n" + B(5) + " 6.00000E+01" +
                               B(8) + " 5.05000E+01\n" + B(5) + " 1.20000E+02" + B(8) +
                               " 1.00000E+02\n";
  EXPECT_EQ(r.report, expected);
  EXPECT_EQ(r.next, 999);

  ASSERT_EQ(r.profile.records.size(), 3u);
  const double depth[] = {0, 60, 120};
  const double pressure[] = {0, 50.5, 100};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& c = r.profile.records[i];
    EXPECT_EQ(c.depth, depth[i]);
    EXPECT_EQ(c.net_without_surcharge, pressure[i]);
    EXPECT_EQ(c.net, pressure[i] * 12.0);  // load per increment
    for (int k = 4; k <= 12; ++k) EXPECT_EQ(c.column(k), 0.0) << "column " << k;
  }
}

TEST(SpecifiedPressure, SiHeadingAndNoRows) {
  // In SI the heading reads M and KN/ M, and a negative pressure takes the place of the leading
  // blank. net is -4 times the 0.5 increment, which gives -2.
  const Read si = read_table("1\n2.5 -4\n999\n", 2, 0.5);
  EXPECT_EQ(si.report, kBanner + B(9) + "  M" + B(17) + "  KN/ M\n" + kDashes + B(5) +
                           " 2.50000E+00" + B(8) + "-4.00000E+00\n");
  ASSERT_EQ(si.profile.records.size(), 1u);
  EXPECT_EQ(si.profile.records[0].net, -2.0);

  const Read none = read_table("0\n999\n", 1, 12.0);
  EXPECT_EQ(none.report, kBanner + B(9) + " IN" + B(17) + " LBS/IN\n" + kDashes);
  EXPECT_TRUE(none.profile.records.empty());
  EXPECT_EQ(none.next, 999);
}

TEST(SpecifiedPressure, TwoThousandRowsFit) {
  std::string text = "2000\n";
  for (int i = 0; i < 2000; ++i) text += std::to_string(i) + " 1\n";
  const Read r = read_table(text + "999\n", 1, 1.0);
  EXPECT_EQ(r.profile.records.size(), 2000u);
  EXPECT_EQ(r.profile.records.back().depth, 1999.0);
  EXPECT_EQ(r.next, 999);
}

TEST(SpecifiedPressure, RefusedCountsStoreNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {"2001\n0 1\n", "TOO MUCH DATA FOR AVAILABLE STORAGE"},
      {"\n-2\n", "ERROR -- NUMBER OF SPECIFIED EARTH PRESSURE ROWS -2 IS NEGATIVE AT LINE 2"},
  };
  for (const auto& [text, message] : cases) {
    std::istringstream in(text);
    common::FreeReader reader(in);
    std::ostringstream os;
    common::ReportWriter report(os);
    common::PressureProfile profile;
    profile.records.resize(3);  // left from earlier: cleared, not kept
    try {
      read_specified_pressure(reader, report, common::UnitSystem::of(1), 12.0, profile);
      FAIL() << "accepted " << text;
    } catch (const common::InputError& e) {
      EXPECT_EQ(e.what(), message);
    }
    // Both refusals leave the profile empty, so rows from an earlier read never survive a failed
    // one.
    EXPECT_TRUE(profile.records.empty());
  }
}

}  // namespace
}  // namespace lumbor::input
