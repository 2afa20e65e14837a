#include "engine/analysis_instant.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace lumbor::engine {
namespace {

struct Shown {
  int year, month, day, hour, minute, second;  // calendar values, month 1 .. 12
  bool operator==(const Shown&) const = default;
};

Shown shown(const std::tm& t) {
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

struct EpochCase {
  const char* name;
  const char* value;  // SOURCE_DATE_EPOCH; nullptr when it is not set
  bool fixed;
  Shown expected;  // when fixed, in UTC
};

class SourceDateEpoch : public testing::TestWithParam<EpochCase> {};

// A whole number of seconds since 1970 that the calendar can show fixes the
// instant; anything else leaves the header to the clock.
TEST_P(SourceDateEpoch, FixesTheInstantOrLeavesItToTheClock) {
  const EpochCase& c = GetParam();
  const AnalysisInstant instant = AnalysisInstant::from_source_date_epoch(c.value);
  ASSERT_EQ(instant.is_fixed(), c.fixed);
  if (c.fixed) {
    EXPECT_EQ(shown(instant.when()), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, SourceDateEpoch,
    testing::Values(EpochCase{"ReviewedReports", "1709802330", true, {2024, 3, 7, 9, 5, 30}},
                    EpochCase{"StartOf1970", "0", true, {1970, 1, 1, 0, 0, 0}},
                    EpochCase{"LeapDay2000", "951782400", true, {2000, 2, 29, 0, 0, 0}},
                    EpochCase{"OneSecondBefore1970", "-1", true, {1969, 12, 31, 23, 59, 59}},
                    EpochCase{"NotSet", nullptr, false, {}}, EpochCase{"Empty", "", false, {}},
                    EpochCase{"TrailingText", "1709802330s", false, {}},
                    EpochCase{"NoNumber", "yesterday", false, {}},
                    EpochCase{"DecimalSeconds", "1709802330.5", false, {}},
                    // 10^17 seconds is some three thousand million years: no year an int holds.
                    EpochCase{"BeyondTheCalendar", "100000000000000000", false, {}},
                    EpochCase{"BeyondSixtyFourBits", "99999999999999999999", false, {}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(AnalysisInstant, LocalClockShowsTheLocalTimeWhenAsked) {
  const AnalysisInstant clock = AnalysisInstant::local_clock();
  const std::time_t before = std::time(nullptr);
  std::tm t = clock.when();
  const std::time_t after = std::time(nullptr);
  t.tm_isdst = -1;
  const std::time_t read = std::mktime(&t);
  EXPECT_GE(read, before);
  EXPECT_LE(read, after);
}

TEST(AnalysisInstant, FixedInstantIsTheSameForEveryHeader) {
  const AnalysisInstant fixed = AnalysisInstant::fixed(1709802330);
  const Shown first = shown(fixed.when());
  EXPECT_EQ(first, (Shown{2024, 3, 7, 9, 5, 30}));
  EXPECT_EQ(shown(fixed.when()), first);
}

}  // namespace
}  // namespace lumbor::engine
