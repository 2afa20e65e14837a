/*
 * Checks the fixed-column text of the report: the framed header with the run-control names and the
 * analysis date and time, the heading line of each problem, and the closing line. Each test writes
 * through common::ReportWriter into a string stream and compares the exact characters, trailing
 * blanks included. The date comes from a std::tm passed in, so the expected text does not depend
 * on the clock.
 */
#include "engine/report_framing.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lumbor::engine {
namespace {

// std::tm counts months from zero and years from 1900, so month 2 is March and the header shows
// "March 07, 2024" and "09:05:30".
std::tm march_seventh() {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 30;
  return t;
}

TEST(ReportHeader, MatchesTheFramedLayout) {
  RunControl names;
  // The label is held already padded to twelve characters, and the header prints it with its
  // trailing blanks.
  names.version_label = "2.0.1       ";
  names.names[0] = "C:\\walls\\job1.dat";
  names.names[1] = "C:\\walls\\job1.out";
  names.names[2] = "plot";
  std::ostringstream os;
  common::ReportWriter report(os);
  write_report_header(report, names, march_seventh());
  // Each rule line is five blanks followed by 73 characters of '=' or '-'.
  const std::string eq = "     " + std::string(73, '=');
  const std::string dash = "     " + std::string(73, '-');
  // The path line shows only the drive and directory of the input name, "C:\walls\", and each file
  // line shows the name without its directory.
  const std::string expected =
      eq + "\n\n" +
      "                      LUMBOR for Windows, Version 2.0.1       \n\n"
      "                       A Program for the Analysis of \n"
      "                       Flexible Retaining Walls \n\n" +
      eq + "\n\n\n" +
      "     Path to file locations      : C:\\walls\\\n"
      "     Name of input data file     : job1.dat\n"
      "     Name of output file         : job1.out\n"
      "     Name of plot output file    : plot\n\n" +
      dash + "\n" + "                          Time and Date of Analysis\n" + dash + "\n\n" +
      "               Date:  March 07, 2024     Time:  09:05:30\n";
  EXPECT_EQ(os.str(), expected);
}

TEST(ReportHeader, NoDateLineForAMonthOutOfRange) {
  std::tm t = march_seventh();
  // A tm_mon of 12 lies past the last month index, 11, so no month name exists and the date line
  // is left out entirely.
  t.tm_mon = 12;
  std::ostringstream os;
  common::ReportWriter report(os);
  write_report_header(report, RunControl{}, t);
  EXPECT_EQ(os.str().find("Date:"), std::string::npos);
}

struct HeadingCase {
  const char* name;
  HeadingInput in;
  const char* line;
};

class ProblemHeading : public testing::TestWithParam<HeadingCase> {};

TEST_P(ProblemHeading, ShowsStageTitleOrLongTerm) {
  std::ostringstream os;
  common::ReportWriter out(os);
  write_heading_form(out, GetParam().in);
  // The title in a heading always fills seventy columns, padded with blanks.
  const std::string title70 = [] {
    std::string t = "RUN TITLE";
    t.resize(70, ' ');
    return t;
  }();
  // Each expected line is written with a "<T>" placeholder, which is replaced here by the padded
  // title. The heading form starts with an empty line.
  std::string expected = "\n" + std::string(GetParam().line);
  const auto at = expected.find("<T>");
  if (at != std::string::npos) expected.replace(at, 3, title70);
  EXPECT_EQ(os.str(), expected + "\n");
}

// Only the fourth member of the input, "RUN TITLE", ever appears in a heading. Stage numbers take
// two columns, so 2 shows as "Stage No : 2" and 12 as "Stage No :12".
INSTANTIATE_TEST_SUITE_P(
    Cases, ProblemHeading,
    testing::Values(
        HeadingCase{"FirstProblem", {1, 0, "RUN TITLE", "RUN TITLE"}, "      <T>"},
        HeadingCase{"Stage2", {2, 3, "OTHER", "RUN TITLE"}, "      Stage No : 2  <T>"},
        HeadingCase{"Stage12", {12, 12, "OTHER", "RUN TITLE"}, "      Stage No :12  <T>"},
        HeadingCase{"LongTerm", {2, 1, "OTHER", "RUN TITLE"}, "      Long Term :  <T>"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(ClosingLine, TwoEmptyLinesThenEndOfAnalysisWithTrailingBlanks) {
  std::ostringstream os;
  common::ReportWriter out(os);
  write_closing_line(out);
  // Fifteen characters of text follow five blanks and precede 29 blanks, so the closing line is 49
  // characters wide.
  EXPECT_EQ(os.str(), "\n\n     END OF ANALYSIS                             \n");
}

}  // namespace
}  // namespace lumbor::engine
