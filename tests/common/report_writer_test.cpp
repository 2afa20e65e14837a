// The line writer builds a line in a buffer of its own and writes number
// fields in place; a line longer than the buffer goes to the stream in parts.
// Expected lines are put together from the number forms one value at a time.
#include "common/report_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "common/format.h"

namespace lumbor::common {
namespace {

// Rows far longer than the line buffer, so that fields, blanks and texts meet
// its end at every offset; the stream must get the characters unbroken.
TEST(ReportWriter, LongLinesReachTheStreamWhole) {
  std::ostringstream os;
  std::string expected;
  {
    ReportWriter report(os);
    for (int row = 0; row < 3; ++row) {
      for (int i = 0; i < 90; ++i) {
        const double x = (i % 2 == 0 ? -1.0 : 1.0) * (i + 0.37 * row) * 1.7e3;
        report.blanks(i % 4).scientific(15, 4, x).exponent(10, 3, x).fixed(10, 2, x / 1e4);
        report.integer(5, i).real(13, 5, x).text("AB");
        expected += std::string(static_cast<std::size_t>(i % 4), ' ') +
                    format_scientific(15, 4, x) + format_exponent(10, 3, x) +
                    format_fixed(10, 2, x / 1e4) + format_integer(5, i) +
                    format_write_real(13, 5, x) + "AB";
      }
      report.end_line();
      expected += '\n';
    }
    report.text(std::string(1500, 'T')).blanks(700).end_value_line();
    expected += std::string(1500, 'T') + std::string(700, ' ') + " \n";
    report.banner("*  TITLE  *");
    expected += "      " + std::string(50, '*') + "\n      *  TITLE  *\n      " +
                std::string(50, '*') + "\n";
    report.text("UNENDED");
    expected += "UNENDED";
  }  // the unended line is handed over as the writer goes
  EXPECT_EQ(os.str(), expected);
}

// Fields wider than a line buffer takes in place, and the minimal width, are
// formed apart and give the same characters as the number forms.
TEST(ReportWriter, WideAndMinimalFieldsAsTheNumberForms) {
  std::ostringstream os;
  ReportWriter report(os);
  report.fixed(400, 3, -1.5e5).scientific(300, 20, 1.0 / 3.0).integer(0, -42).fixed(0, 2, 0.25);
  report.end_line();
  EXPECT_EQ(os.str(),
            format_fixed(400, 3, -1.5e5) + format_scientific(300, 20, 1.0 / 3.0) + "-42.25\n");
}

// Held lines reach the stream in their order: when the buffer fills, and
// when the last hold ends (before whatever handles an error thrown while
// they were held); a line not yet ended stays in the writer.
TEST(ReportWriter, HeldLinesReachTheStreamInOrder) {
  std::ostringstream os;
  ReportWriter report(os);
  std::string expected;
  try {
    const ReportWriter::HeldLines outer(report);
    {
      const ReportWriter::HeldLines inner(report);
      report.line("FIRST");
    }
    EXPECT_EQ(os.str(), "") << "handed over while an outer hold lives";
    for (int i = 0; i < 200; ++i) report.integer(6, i).scientific(12, 3, i * 0.5).end_line();
    report.text("UNENDED");
    throw std::runtime_error("input error");
  } catch (const std::runtime_error&) {
    expected = "FIRST\n";
    for (int i = 0; i < 200; ++i) {
      expected += format_integer(6, i) + format_scientific(12, 3, i * 0.5) + "\n";
    }
    EXPECT_EQ(os.str(), expected);
    report.text(" AND THE ERROR").end_line();
  }
  EXPECT_EQ(os.str(), expected + "UNENDED AND THE ERROR\n");
}

// Free-format values on a report line are written as a free-format line
// writes them.
TEST(ReportWriter, FreeFormatValuesAsAFreeFormatLine) {
  const double reals[] = {-0.105, 43.04095161, 0.0, -0.0, 1e-5, 1.0 / 3.0, 6.02214076e23, 2.5e-310};
  std::ostringstream free_line, report_line;
  {
    FreeLine line(free_line);
    ReportWriter report(report_line);
    line.integer(-7);
    report.free_integer(-7);
    for (const double x : reals) {
      line.real(x);
      report.free_real(x);
    }
    line.end();
    report.end_line();
  }
  EXPECT_EQ(report_line.str(), free_line.str());
}

TEST(ReportWriter, MeaninglessFieldsAreRefusedAndWriteNothing) {
  std::ostringstream os;
  ReportWriter report(os);
  report.text("A");
  EXPECT_THROW(report.scientific(0, 3, 1.0), std::invalid_argument);
  EXPECT_THROW(report.exponent(10, 0, 1.0), std::invalid_argument);
  EXPECT_THROW(report.fixed(-1, 2, 1.0), std::invalid_argument);
  EXPECT_THROW(report.real(13, 0, 1.0), std::invalid_argument);
  report.end_line();
  EXPECT_EQ(os.str(), "A\n");
}

}  // namespace
}  // namespace lumbor::common
