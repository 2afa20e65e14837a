/*
 * Checks how the first two control records and the specified-deflection records are read and
 * echoed. Each helper wraps a string in a FreeReader, fills a fresh common::Control through the
 * function under test and, where the echo matters, collects a ReportWriter's output in a string.
 * Record 2 and the deflection records need fields set beforehand. IUNIT picks the unit system
 * passed to the reader, and NSDS gives how many point records are read. Errors are checked by the
 * exception type and, where it matters, its message and trailing_empty_lines.
 */
#include "input/control.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/errors.h"

namespace lumbor::input {
namespace {

// Parses one record 1 into a default Control and returns it, so every call starts from the same
// empty state.
common::Control read_record_1(const std::string& text) {
  std::istringstream in(text);
  common::FreeReader reader(in);
  common::Control c;
  read_control_record_1(reader, c);
  return c;
}

// Twelve values make the record: the second text breaks them over two lines, and the first carries
// a thirteenth value (99) that must be left unread. Both must give the same fields.
TEST(ControlRecord1, SpreadOverTwoLinesReadsAsOneAndExtraValuesAreIgnored) {
  const common::Control one = read_record_1("2 3 1 2 0 1 0 4 2 0 3 1 99\n");
  const common::Control two = read_record_1("2 3 1 2 0 1\n0 4 2 0 3 1\n");
  for (const common::Control* c : {&one, &two}) {
    EXPECT_EQ(c->IUNIT, 2);
    EXPECT_EQ(c->NSDS, 3);
    EXPECT_EQ(c->KEP, 1);
    EXPECT_EQ(c->NPYU, 4);
    EXPECT_EQ(c->NSTAGE, 2);
    EXPECT_EQ(c->NTIE, 3);
    EXPECT_EQ(c->KHINGE, 1);
  }
}

// Reads record 1 and then echoes it, so the echo tests can write only the record text.
std::string echo_1(const std::string& record) {
  const common::Control c = read_record_1(record);
  std::ostringstream os;
  common::ReportWriter report(os);
  echo_control_record_1(report, c);
  return os.str();
}

// 2 in the sixth and seventh values echoes 1 on both generation lines; 1 in the same places echoes
// 0.
TEST(ControlRecord1, FlagsShowOneOnlyForGeneration) {
  const std::string kep2 = echo_1("1 0 0 0 0 2 2 0 0 0 0 0");
  EXPECT_NE(kep2.find("GENERATE EARTH PRESSURE INTERNALLY                 =  1\n"), std::string::npos);
  EXPECT_NE(kep2.find("GENERATE SOIL RESISTANCE (P-Y) CURVES INTERNALLY   =  1\n"), std::string::npos);
  const std::string kep1 = echo_1("1 0 0 0 0 1 1 0 0 0 0 0");
  EXPECT_NE(kep1.find("GENERATE EARTH PRESSURE INTERNALLY                 =  0\n"), std::string::npos);
  EXPECT_NE(kep1.find("GENERATE SOIL RESISTANCE (P-Y) CURVES INTERNALLY   =  0\n"), std::string::npos);
}

// Counts beyond the two columns of their field are written in full, widening
// only that field, instead of as asterisks.
TEST(ControlRecord1, CountsBeyondTwoDigitsAreWrittenInFull) {
  // A count takes two columns after "= ", so 3 prints as " 3", while 100, 101 and -12 push one
  // column further. The search for '*' starts at "NO OF POINTS", so only the counts echoed after
  // that label are checked.
  const std::string text = echo_1("1 0 3 100 0 0 1 101 0 0 -12 0");
  EXPECT_NE(text.find("      NO OF WALL SECTIONS                                =  3\n"),
            std::string::npos);
  EXPECT_NE(text.find("      NO OF CROSS SECTIONS                               = 100\n"),
            std::string::npos);
  EXPECT_NE(text.find("      NO OF USER-SPECIFIED SOIL RESISTANCE (P-Y) CURVES  = 101\n"),
            std::string::npos);
  EXPECT_NE(text.find("      NO OF TIE BACKS                                    = -12\n"),
            std::string::npos);
  EXPECT_EQ(text.find('*', text.find("NO OF POINTS")), std::string::npos) << text;
}

// With 3 tie backs and a last value of 1 the two-line hinge note and a blank line follow. With 3
// and 0 the echo ends on the count line. With 0 tie backs and 1 only a blank line follows.
TEST(ControlRecord1, HingeNoteOnlyWithTieBacksAndKhinge) {
  const std::string tail_hinge = "      NO OF TIE BACKS                                    =  3\n"
                                 "      CONSIDER ZERO MOMENT (AASHTO HINGE MODEL) IN WALL\n"
                                 "      AT TIE BACK LOCATIONS EXCEPT TOP ONE\n\n";
  EXPECT_TRUE(echo_1("1 0 0 0 0 0 0 0 0 0 3 1").ends_with(tail_hinge));
  EXPECT_TRUE(echo_1("1 0 0 0 0 0 0 0 0 0 3 0")
                  .ends_with("      NO OF TIE BACKS                                    =  3\n"));
  EXPECT_TRUE(echo_1("1 0 0 0 0 0 0 0 0 0 0 1")
                  .ends_with("      NO OF TIE BACKS                                    =  0\n\n"));
}

// IUNIT is set before reading because the same code builds the UnitSystem handed to the reader;
// out, if given, receives the filled control.
std::string echo_2(const std::string& record, int iunit, common::Control* out = nullptr) {
  std::istringstream in(record);
  common::FreeReader reader(in);
  common::Control c;
  c.IUNIT = iunit;
  std::ostringstream os;
  common::ReportWriter report(os);
  read_control_record_2(reader, report, c, common::UnitSystem::of(iunit));
  if (out) *out = c;
  return os.str();
}

// The height is the increment count times the increment length: 20 x 12 in = 240 in, echoed as 20
// FT. The eighth value, 0 here, leaves out the deflection, tolerance and iteration lines.
TEST(ControlRecord2, EnglishHeightInFeetAndMaxitZeroOmitsIterationBlock) {
  EXPECT_EQ(echo_2("20 12.0 5 1e-4 0 12 240 0 0 0", 1),
            "\n"
            "      HEIGHT OF WALL                                     =     20.000 FT\n"
            "      NUMBER OF INCREMENTS                               =         20\n"
            "      INCREMENT LENGTH                                   =     12.000 IN\n");
}

TEST(ControlRecord2, SiIterationBlock) {
  common::Control c;
  // 50 x 0.2 m gives the 10 M height; the tolerance is echoed in E form. The fifth and sixth
  // values land in XEXC and WSTRIP.
  EXPECT_EQ(echo_2("50 0.2 0.5 2.5E-5 3.0 1.0 10.0 100 0 0", 2, &c),
            "\n"
            "      HEIGHT OF WALL                                     =     10.000  M\n"
            "      NUMBER OF INCREMENTS                               =         50\n"
            "      INCREMENT LENGTH                                   =      0.200  M\n"
            "      MAXIMUM ALLOWABLE DEFLECTION                       =      0.500  M\n"
            "      DEFLECTION CLOSURE TOLERANCE                       =  2.500E-05  M\n"
            "      MAXIMUM NUMBER OF ITERATIONS                       =        100\n");
  EXPECT_DOUBLE_EQ(c.XEXC, 3.0);
  EXPECT_DOUBLE_EQ(c.WSTRIP, 1.0);
}

// NSDS is the number of point records read; unit system 2 makes the heading show M.
std::string specified(const std::string& records, int nsds, common::Control* out = nullptr) {
  std::istringstream in(records);
  common::FreeReader reader(in);
  common::Control c;
  c.NSDS = nsds;
  std::ostringstream os;
  common::ReportWriter report(os);
  read_specified_deflections(reader, report, c, common::UnitSystem::of(2));
  if (out) *out = c;
  return os.str();
}

TEST(SpecifiedDeflections, CasesEchoTheirValuesOrNone) {
  common::Control c;
  // Each record is case, station, deflection, slope. Case 0 echoes only the deflection, case 2
  // only the slope, and case 7 both; the unused value is written as NONE.
  const std::string text = specified("0 -1 0.01 0\n2 3 9 -0.002\n7 3 0.25 0.5\n", 3, &c);
  const std::string stars = "      " + std::string(50, '*') + "\n";
  EXPECT_EQ(text, "\n\n" + stars + "      *        SPECIFIED DEFLECTIONS AND SLOPES        *\n" +
                      stars +
                      "\n"
                      "          STA      CASE       DEFLECTION        SLOPE\n"
                      "                                  M              RAD\n"
                      "           -1        0         0.100E-01         NONE\n"
                      "            3        2           NONE        -0.200E-02\n"
                      "            3        7         0.250E+00      0.500E+00\n");
  ASSERT_EQ(c.points.size(), 3u);
  // The second record's deflection of 9 is stored even though its case echoes NONE for it.
  EXPECT_DOUBLE_EQ(c.points[1].DEFL, 9.0);  // stored whatever the case says
}

// A station or case beyond the columns of its field is written in full.
TEST(SpecifiedDeflections, WideStationAndCaseWrittenInFull) {
  // Station 4001 and case 100 overflow their columns and are still written whole, and case 100
  // echoes both values.
  const std::string text = specified("100 4001 0.5 0\n", 1);
  EXPECT_TRUE(text.ends_with("          4001       100         0.500E+00      0.000E+00\n")) << text;
}

TEST(SpecifiedDeflections, NoneWritesAnEmptyLineAndABlankLine) {
  // With no points the echo is one empty line followed by a line of twenty blanks.
  EXPECT_EQ(specified("", 0), "\n                    \n");
}

// Twenty points are the limit. A twenty-first raises InputError with the storage message and two
// trailing empty lines.
TEST(SpecifiedDeflections, TwentyFitTwentyOneDoNot) {
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += "1 " + std::to_string(i) + " 0 0\n";
  common::Control c;
  specified(twenty, 20, &c);
  EXPECT_EQ(c.points.size(), 20u);
  try {
    specified(twenty + "1 30 0 0\n", 21);
    FAIL() << "21 points were accepted";
  } catch (const common::InputError& e) {
    EXPECT_STREQ(e.what(), "TOO MUCH DATA FOR AVAILABLE STORAGE");
    EXPECT_EQ(e.trailing_empty_lines, 2);
  }
}

// Station -2 is refused while -1 (above) is accepted. A station lower than the one before is
// refused, an equal one is not. A negative NSDS ends the run with EndOfRun.
TEST(SpecifiedDeflections, OrderChecks) {
  EXPECT_THROW(specified("1 -2 0 0\n", 1), common::InputError);
  EXPECT_THROW(specified("1 4 0 0\n1 3 0 0\n", 2), common::InputError);
  EXPECT_NO_THROW(specified("1 4 0 0\n2 4 0 0\n", 2));
  EXPECT_THROW(specified("", -1), common::EndOfRun);
}

}  // namespace
}  // namespace lumbor::input
