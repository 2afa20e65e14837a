// The earth-pressure piece of the plot-data file: which records are written,
// the count line, and the eight columns of each record line.
#include "pressure/profile_plot.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace lumbor::pressure {
namespace {

// every returns the indices from `from` to `to` inclusive, stepping by `step`; the loop stops once
// i passes `to`.
std::vector<std::size_t> every(std::size_t from, std::size_t to, std::size_t step) {
  std::vector<std::size_t> v;
  for (std::size_t i = from; i <= to; i += step) v.push_back(i);
  return v;
}

// plus appends a final index. This matches the last record that printed_records adds when the
// stride does not land on it.
std::vector<std::size_t> plus(std::vector<std::size_t> v, std::size_t last) {
  v.push_back(last);
  return v;
}

// name labels the generated test, count is the number of profile records, iunit picks the unit
// system, and expected lists the zero-based record indices that should be printed.
struct StrideCase {
  const char* name;
  std::size_t count;
  int iunit;
  std::vector<std::size_t> expected;
};

class PrintedRecords : public ::testing::TestWithParam<StrideCase> {};

TEST_P(PrintedRecords, EveryStrideAndTheLast) {
  EXPECT_EQ(printed_records(GetParam().count, common::UnitSystem::of(GetParam().iunit)),
            GetParam().expected);
}

// Up to 50 records, every record is printed. Above 50, the stride is 6 in English units and 4 in
// SI, and the last index is added when the stride misses it. With 51 records, 50 is not a multiple
// of 6 or 4, so 50 is appended. With 55 and 53 records, the last index (54 or 52) already falls on
// the stride.
INSTANTIATE_TEST_SUITE_P(
    Counts, PrintedRecords,
    ::testing::Values(StrideCase{"None", 0, 1, {}}, StrideCase{"One", 1, 1, {0}},
                      StrideCase{"FiftyAllPrinted", 50, 1, every(0, 49, 1)},
                      StrideCase{"FiftyOneEnglishAddsTheLast", 51, 1, plus(every(0, 48, 6), 50)},
                      StrideCase{"FiftyOneSiAddsTheLast", 51, 2, plus(every(0, 48, 4), 50)},
                      StrideCase{"EnglishStrideReachesTheLast", 55, 1, every(0, 54, 6)},
                      StrideCase{"SiStrideReachesTheLast", 53, 2, every(0, 52, 4)},
                      StrideCase{"TenFootWall", 121, 1, every(0, 120, 6)}),
    [](const auto& case_info) { return case_info.param.name; });

// B returns n blanks.
std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Each value: two blanks and 1PE12.5.
std::string line(std::initializer_list<const char*> values) {
  // line joins the values, each with its two leading blanks, into one newline-ended string, so
  // every column is 14 characters wide.
  std::string s;
  for (const char* v : values) s += B(2) + v;
  return s + "\n";
}

// The depth is written as given, 120 in, with no conversion to feet. Column 2 is divided by the
// increment of 12, which gives 100.
TEST(ProfilePlot, SpecifiedTableSetsColumn12AndFloorsColumn3) {
  common::PressureProfile profile;
  profile.records.push_back({});
  profile.records.push_back({});
  profile.records[0].depth = 0.0;  // a zero pressure at the top
  profile.records[1].depth = 120.0;
  profile.records[1].net = 100.0 * 12.0;
  profile.records[1].net_without_surcharge = 100.0;
  std::ostringstream plot;
  write_profile_plot(plot, profile, 12.0, earth_pressure_option(1), common::UnitSystem::of(1));
  // z is how a zero prints in the 1PE12.5 layout.
  const char* z = " 0.00000E+00";
  EXPECT_EQ(plot.str(), " 2\n" + line({z, z, z, z, z, z, z, z}) +
                            line({" 1.20000E+02", " 1.00000E+02", " 1.00000E+02", z, z, z, z, z}));
  // The floor is the single-precision 1e-7 widened to double, so an exact compare holds. The
  // printed total of record 0 is still zero.
  EXPECT_EQ(profile.records[0].net_without_surcharge, static_cast<double>(1.0e-7f));
  EXPECT_EQ(profile.records[1].net_without_surcharge, 100.0);
  EXPECT_EQ(profile.records[1].total, 100.0);
}

TEST(ProfilePlot, GeneratedColumnsInTheirOrder) {
  // Column k holds k + 0.25 (column 2 is a load per increment of 2 in).
  common::PressureProfile profile;
  profile.records.push_back({});
  // column(1) is the depth, which explains why the line starts with 1.25.
  for (int k = 1; k <= 12; ++k) profile.records[0].column(k) = k + 0.25;
  std::ostringstream plot;
  // With an increment of 2, column 2 prints as 2.25 / 2 = 1.125.
  write_profile_plot(plot, profile, 2.0, earth_pressure_option(2), common::UnitSystem::of(1));
  // depth, column 2 / HINC, then columns 12, 7, 9, 11, 10 and 8.
  EXPECT_EQ(plot.str(),
            " 1\n" + line({" 1.25000E+00", " 1.12500E+00", " 1.22500E+01", " 7.25000E+00",
                           " 9.25000E+00", " 1.12500E+01", " 1.02500E+01", " 8.25000E+00"}));
  EXPECT_EQ(profile.records[0].total, 12.25);  // kept with a generated profile
}

TEST(ProfilePlot, LongProfileWritesThePrintedRecords) {
  // 60 records in English units: records 0, 6, ..., 54 and the last, 59.
  common::PressureProfile profile;
  // Record i has depth i and net 3i, so column 2 divided by the increment of 3 prints the depth
  // again.
  for (int i = 0; i < 60; ++i) {
    profile.records.push_back({});
    profile.records.back().depth = i;
    profile.records.back().net = 3.0 * i;
    profile.records.back().net_without_surcharge = 1.0;
  }
  std::ostringstream plot;
  write_profile_plot(plot, profile, 3.0, earth_pressure_option(1), common::UnitSystem::of(1));
  std::istringstream in(plot.str());
  std::string first;
  std::getline(in, first);
  // Sixty records give ten stride indices, 0 to 54, plus the last one, 59: eleven lines in all.
  EXPECT_EQ(first, " 11");
  std::vector<double> depths;
  for (std::string l; std::getline(in, l);) {
    // Each line has eight 14-character columns and nothing more.
    ASSERT_EQ(l.size(), 8u * 14u);
    depths.push_back(std::stod(l.substr(0, 14)));
    EXPECT_EQ(std::stod(l.substr(14, 14)), depths.back());  // 3 i / 3
  }
  EXPECT_EQ(depths, (std::vector<double>{0, 6, 12, 18, 24, 30, 36, 42, 48, 54, 59}));
  EXPECT_EQ(profile.records[1].total, 0.0);  // not a written record
}

TEST(ProfilePlot, EmptyProfileWritesTheCountOnly) {
  common::PressureProfile profile;
  std::ostringstream plot;
  // With no records, only the count line is written, and it is zero.
  write_profile_plot(plot, profile, 12.0, earth_pressure_option(1), common::UnitSystem::of(2));
  EXPECT_EQ(plot.str(), " 0\n");
}

}  // namespace
}  // namespace lumbor::pressure
