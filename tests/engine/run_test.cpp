/*
 * Runs the whole engine on small input files, each in a private RunDirectory. Each test checks the
 * report, the iteration log, the plot file, the console text, the end state and the results
 * record. The cases cover one problem, staged runs that repeat the header and carry the first
 * title, the long-term problem after KEND 9, and input errors that end the run with a message
 * before the closing line. They also cover solutions that are not finite numbers, run-control
 * files that are refused, the ILUMBOR entry point, a subclass that stops mid-run, plot block
 * headers and the order of soil data. The helpers problem and spring_wall build the input text,
 * and count and padded build the expected text.
 */
#include "engine/run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "common/errors.h"
#include "engine/run_fixture.h"
#include "lumbor/lumbor.h"

namespace lumbor::engine {
namespace {

using testing_support::RunDirectory;

// The search resumes one character past each hit, so overlapping occurrences are counted too.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Headings show a title padded to seventy columns.
std::string padded(std::string title) {
  title.resize(70, ' ');
  return title;
}

// A wall without sections: only the framing and the control data are echoed.
std::string problem(const std::string& title, int nsds, int nstage, const std::string& points,
                    int kend, int iunit = 1) {
  // Gives the title line, then a control record with the unit system, the point count and the
  // stage count, then a line of 40 increments of 12.0 with a deflection limit of 10.0, a tolerance
  // of 0.001, a height of 480 and 30 iterations. The specified points and the end code follow.
  return title + "\n" + std::to_string(iunit) + " " + std::to_string(nsds) + " 0 0 0 0 3 0 " +
         std::to_string(nstage) + " 0 0 0\n" + "40 12.0 10.0 0.001 0 12 480 30 0 0\n" + points +
         std::to_string(kend) + "\n";
}

// Each test gets a fresh RunDirectory; it is removed when the fixture is destroyed.
class RunTest : public ::testing::Test {
 protected:
  RunDirectory dir;
};

TEST_F(RunTest, OneProblemEchoesControlDataAndCloses) {
  // Point "3 0 0.0 0.0" fixes deflection and slope at station 0, and point "1 40 0.5 0" fixes only
  // the deflection at station 40, so its slope is echoed as NONE.
  ASSERT_EQ(dir.run(problem("CANTILEVER TEST", 2, 0, "3 0 0.0 0.0\n1 40 0.5 0\n", 0)), 0);
  EXPECT_EQ(dir.end(), RunEnd::Finished);
  const std::string eq = "     " + std::string(73, '=');
  const std::string dash = "     " + std::string(73, '-');
  const std::string stars = "      " + std::string(50, '*');
  // The height of 480 in is echoed as 480/12 = 40.000 FT. The tolerance 0.001 is echoed as
  // 1.000E-03.
  const std::string expected_start =
      eq + "\n\n" + "                      LUMBOR for Windows, Version TEST 1.0    \n\n" +
      "                       A Program for the Analysis of \n" +
      "                       Flexible Retaining Walls \n\n" + eq + "\n\n\n" +
      "     Path to file locations      : \n" + "     Name of input data file     : job.dat\n" +
      "     Name of output file         : job.out\n" +
      "     Name of plot output file    : job.plt\n\n" + dash + "\n" +
      "                          Time and Date of Analysis\n" + dash + "\n\n" +
      "               Date:  March 07, 2024     Time:  09:05:30\n" + "\n\n      " +
      padded("CANTILEVER TEST") + "\n" + "\n\n" + stars + "\n" +
      "      *        PROGRAM CONTROL PARAMETERS              *\n" + stars + "\n\n" +
      "      NO OF POINTS FOR SPECIFIED DEFLECTIONS AND SLOPES  =  2\n"
      "      NO OF WALL SECTIONS                                =  0\n"
      "      NO OF CROSS SECTIONS                               =  0\n"
      "      GENERATE EARTH PRESSURE INTERNALLY                 =  0\n"
      "      GENERATE SOIL RESISTANCE (P-Y) CURVES INTERNALLY   =  0\n"
      "      NO OF P-Y MODIFICATION FACTORS FOR GEN. P-Y CURVES =  0\n"
      "      NO OF USER-SPECIFIED SOIL RESISTANCE (P-Y) CURVES  =  0\n"
      "      NO OF TIE BACKS                                    =  0\n"
      "\n"
      "\n"
      "      HEIGHT OF WALL                                     =     40.000 FT\n"
      "      NUMBER OF INCREMENTS                               =         40\n"
      "      INCREMENT LENGTH                                   =     12.000 IN\n"
      "      MAXIMUM ALLOWABLE DEFLECTION                       =     10.000 IN\n"
      "      DEFLECTION CLOSURE TOLERANCE                       =  1.000E-03 IN\n"
      "      MAXIMUM NUMBER OF ITERATIONS                       =         30\n"
      "\n\n" +
      stars + "\n" + "      *        SPECIFIED DEFLECTIONS AND SLOPES        *\n" + stars + "\n\n" +
      "          STA      CASE       DEFLECTION        SLOPE\n"
      "                                 IN              RAD\n"
      "            0        3         0.000E+00      0.000E+00\n"
      "           40        1         0.500E+00         NONE\n"
      "\n                    \n";
  // Only the start of the report is compared. What follows the echo depends on the solution.
  EXPECT_EQ(dir.report().substr(0, expected_start.size()), expected_start);
  const std::string closing = "\n\n     END OF ANALYSIS" + std::string(29, ' ') + "\n";
  EXPECT_TRUE(dir.report().ends_with(closing));
  // A single problem writes the framed header once.
  EXPECT_EQ(count(dir.report(), "LUMBOR for Windows"), 1);
  // The log has no header: it starts with the problem heading and ends with the same closing line
  // as the report.
  EXPECT_TRUE(dir.log().starts_with("\n\n      " + padded("CANTILEVER TEST") + "\n"));
  EXPECT_TRUE(dir.log().ends_with(closing));
}

TEST_F(RunTest, TwoStagesCarryTheFirstTitleAndStageNumbers) {
  // NSTAGE 2 with end codes 1 and then 2: the second code equals the stage count and ends the run.
  // Each stage writes its own header, so there are two.
  ASSERT_EQ(dir.run(problem("STAGE ONE", 0, 2, "", 1) + problem("STAGE TWO", 0, 2, "", 2)), 0);
  const std::string report = dir.report();
  EXPECT_EQ(count(report, "LUMBOR for Windows"), 2);
  EXPECT_GE(count(report, "      Stage No : 1  " + padded("STAGE ONE")), 1);
  // The heading before the iteration monitoring may repeat a line; the second
  // stage still shows the first stage's title.
  EXPECT_GE(count(report, "      Stage No : 2  " + padded("STAGE ONE")), 1);
  // The second stage's own title is never shown.
  EXPECT_EQ(count(report, "STAGE TWO"), 0);
  // The second header is preceded by exactly two empty lines (the first
  // problem's report ends on a station line), and its date line is followed by
  // the heading: an empty line, then the heading form with its own empty line.
  const std::string eq = "     " + std::string(73, '=') + "\n";
  // Each header has two '=' rules. Searching past the first rule finds the first header's second
  // rule, and searching past that finds the rule that opens the second header.
  const auto second = report.find(eq, report.find(eq, eq.size()) + eq.size());
  ASSERT_NE(second, std::string::npos);
  ASSERT_GE(second, 4u);
  // Exactly three newlines before the second header, after a character that is not a newline,
  // means two empty lines.
  EXPECT_EQ(report.substr(second - 3, 3), "\n\n\n");
  EXPECT_NE(report[second - 4], '\n');
  EXPECT_NE(
      report.find("Time:  09:05:30\n\n\n      Stage No : 2  " + padded("STAGE ONE") + "\n", second),
      std::string::npos);
  // The iteration log carries both headings, each after two empty lines.
  EXPECT_TRUE(dir.log().starts_with("\n\n      Stage No : 1  " + padded("STAGE ONE") + "\n"));
  EXPECT_EQ(count(dir.log(), "\n\n\n      Stage No : 2  " + padded("STAGE ONE") + "\n"), 1);
  // The closing line is written once, at the end of the run, not after each stage.
  EXPECT_EQ(count(dir.log(), "END OF ANALYSIS"), 1);
}

TEST_F(RunTest, LongTermProblemFollowsKendNine) {
  // KEND 9 brings a long-term problem, and its heading shows the first problem's title.
  ASSERT_EQ(dir.run(problem("SHORT TERM", 0, 0, "", 9) + problem("IGNORED", 0, 0, "", 0)), 0);
  EXPECT_GE(count(dir.report(), "      Long Term :  " + padded("SHORT TERM")), 1);
}

TEST_F(RunTest, InputErrorInStageTwoEndsTheRunNormally) {
  const std::string input = problem("STAGES", 0, 3, "", 1) + problem("STAGES", 21, 3, "", 2) +
                            problem("STAGES", 0, 3, "", 3);
  // An input error still returns 0: the run ends normally with end state InputError.
  ASSERT_EQ(dir.run(input), 0);
  EXPECT_EQ(dir.end(), RunEnd::InputError);
  const std::string report = dir.report();
  EXPECT_NE(report.find("\n\n\n     TOO MUCH DATA FOR AVAILABLE STORAGE\n"
                        "     21 SPECIFIED DEFLECTIONS AND SLOPES GIVEN (NSDS OF CONTROL RECORD 1 AT "
                        "LINE 6), STORAGE HOLDS 20\n\n\n\n\n     END OF ANALYSIS"),
            std::string::npos)
      << report;
  // The second stage's header is written before its control record fails.
  EXPECT_EQ(count(report, "LUMBOR for Windows"), 2);
}

struct BadInput {
  const char* name;
  std::string input;
  const char* message;
};

// Combines the fixture's directory with a parameter for each bad input.
class RunErrors : public RunTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(RunErrors, EndWithTheirMessageBeforeTheClosingLine) {
  ASSERT_EQ(dir.run(GetParam().input), 0);
  EXPECT_EQ(dir.end(), RunEnd::InputError);
  const std::string expected =
      "\n\n     " + std::string(GetParam().message) + "\n\n\n     END OF ANALYSIS";
  EXPECT_NE(dir.report().find(expected), std::string::npos) << dir.report();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunErrors,
    ::testing::Values(
        BadInput{"TextInAnInteger", "T\n1 x1 0 0 0 0 3 0 0 0 0 0\n",
                 "ERROR -- INVALID INTEGER 'x1' AT LINE 2"},
        BadInput{"EndOfFileInsideAProblem", "T\n1 0 0 0 0 0 3 0 0 0 0 0\n40 12.0\n",
                 "ERROR -- INPUT DATA FILE ENDS AT LINE 3, MORE DATA EXPECTED"},
        BadInput{"UnitSystem", problem("T", 0, 0, "", 0, 3),
                 "ERROR -- UNIT SYSTEM IUNIT = 3 IS NEITHER 1 (ENGLISH) NOR 2 (SI) AT LINE 2"},
        BadInput{"StationsOutOfOrder", problem("T", 2, 0, "1 5 0 0\n1 4 0 0\n", 0),
                 "ERROR STOP -- STATIONS NOT IN ORDER\n"
                 "     SPECIFIED POINT 2 AT STATION 4 FOLLOWS STATION 5 AT LINE 5"},
        BadInput{"FirstStationBelowMinusOne", problem("T", 1, 0, "1 -2 0 0\n", 0),
                 "ERROR STOP -- STATIONS NOT IN ORDER\n"
                 "     SPECIFIED POINT 1 AT STATION -2 IS ABOVE STATION -1 AT LINE 4"},
        BadInput{"NoIncrements", "T\n1 0 0 0 0 0 3 0 0 0 0 0\n0 12.0 10 0.001 0 12 480 30 0 0\n0\n",
                 "ERROR -- NUMBER OF INCREMENTS 0 IS OUTSIDE 1 TO 5000 AT LINE 3\n"
                 "     FINER GRIDS LOSE THE ACCURACY OF THE SOLUTION IN DOUBLE PRECISION; USE A "
                 "LONGER INCREMENT"},
        BadInput{"IterationCountBeyondItsColumns",
                 "T\n1 0 0 0 0 0 3 0 0 0 0 0\n40 12.0 10 0.001 0 12 480 1000 0 0\n0\n",
                 "ERROR -- MAXIMUM NUMBER OF ITERATIONS 1000 IS ABOVE 999 AT LINE 3\n"
                 "     THE RESULTS REPORT PRINTS THE NUMBER OF ITERATIONS IN THREE COLUMNS"},
        BadInput{"NegativeTolerance",
                 "T\n1 0 0 0 0 0 3 0 0 0 0 0\n40 12.0 10 -0.001 0 12 480 30 0 0\n0\n",
                 "ERROR -- DEFLECTION CLOSURE TOLERANCE MUST NOT BE NEGATIVE AT LINE 3"},
        BadInput{"GridTooFineForDoublePrecision",
                 "T\n1 0 0 0 0 0 3 0 0 0 0 0\n5001 1.0 10 0.001 0 12 480 30 0 0\n0\n",
                 "ERROR -- NUMBER OF INCREMENTS 5001 IS OUTSIDE 1 TO 5000 AT LINE 3\n"
                 "     FINER GRIDS LOSE THE ACCURACY OF THE SOLUTION IN DOUBLE PRECISION; USE A "
                 "LONGER INCREMENT"},
        BadInput{"IncrementBeyondItsEcho",
                 "T\n1 0 0 0 0 0 3 0 0 0 0 0\n40 1E300 10 0.001 0 12 480 30 0 0\n0\n",
                 "ERROR -- INCREMENT LENGTH 1.000E+300 DOES NOT FIT THE TEN COLUMNS OF ITS ECHO "
                 "AT LINE 3\n     THE ECHO SHOWS -99999.999 TO 999999.999"},
        BadInput{"IncrementBelowDoublePrecision",
                 "T\n1 0 0 0 0 0 3 0 0 0 0 0\n40 1E-80 10 0.001 0 12 480 30 0 0\n0\n",
                 "ERROR -- INCREMENT LENGTH 1.000E-80 IS BELOW 1.000E-75, THE SMALLEST THE "
                 "SOLUTION CAN USE AT LINE 3"},
        BadInput{"WallHeightBeyondItsEcho",
                 "T\n1 0 0 0 0 0 3 0 0 0 0 0\n40 12.0 10 0.001 0 12 -1.2E6 30 0 0\n0\n",
                 "ERROR -- HEIGHT OF WALL -1.000E+05 DOES NOT FIT THE TEN COLUMNS OF ITS ECHO AT "
                 "LINE 3\n     THE ECHO SHOWS -99999.999 TO 999999.999"},
        BadInput{"DeflectionLimitBeyondItsEcho",
                 "T\n1 0 0 0 0 0 3 0 0 0 0 0\n40 12.0 1E7 0.001 0 12 480 30 0 0\n0\n",
                 "ERROR -- MAXIMUM ALLOWABLE DEFLECTION 1.000E+07 DOES NOT FIT THE TEN COLUMNS OF "
                 "ITS ECHO AT LINE 3\n     THE ECHO SHOWS -99999.999 TO 999999.999"},
        BadInput{"ZeroIncrementLength",
                 "T\n1 0 0 0 0 0 3 0 0 0 0 0\n40 0 10 0.001 0 12 480 30 0 0\n0\n",
                 "ERROR -- INCREMENT LENGTH MUST BE ABOVE ZERO AT LINE 3"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// A load whose work over the increment lies beyond double precision (h^3 Q with
// Q = 1E308) gives deflections that are no numbers. The problem ends as not
// closed, in the report and the log; no result table, no Infinity, no NaN. The
// back substitution carries the fault from the load up to every station above
// it, so the first station named is -1.
TEST_F(RunTest, SolutionWithoutFiniteNumbersEndsAsNotClosed) {
  // There are ten increments of 12.0 and a load of 1E308. With h^3 = 1728, h^3 Q passes the
  // largest double, about 1.8E308.
  const std::string input =
      "T\n1 0 1 1 0 0 3 0 0 0 0 0\n10 12.0 10.0 0.001 0 12 120 30 0 0\n0.0 10.0 1\n"
      "1 1 0 0\n'W'\n0 0 0 0 0 0 0 0\n0 0 0 500 0 0 0 0 29.0E6 0 0 0\n0 0 0 0 0\n'N'\n0 0\n"
      "1\n1 5 5 1E308 0 0\n0\n0\n";
  ASSERT_EQ(dir.run(input), 0);
  // A solution that is not finite still ends the run as Finished, not as an error.
  EXPECT_EQ(dir.end(), RunEnd::Finished);
  // Nothing holds this wall (no soil, no support): the equation of its tip
  // has a zero pivot, the station named, where the recursion would have set
  // the deflection to zero as if a support held it.
  const std::string warning =
      "     ***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****\n"
      "     ***** DEFLECTION, MOMENT OR SHEAR IS NOT A FINITE NUMBER AT STATION    10 *****\n";
  const std::string report = dir.report();
  // The warning follows directly after the count of one iteration, in both the report and the log.
  EXPECT_NE(report.find("     NUMBER OF ITERATIONS :   1\n" + warning), std::string::npos)
      << report;
  EXPECT_NE(dir.log().find(warning), std::string::npos) << dir.log();
  // No results table is written; its heading "STA I" is absent.
  EXPECT_EQ(report.find("STA I"), std::string::npos);
  // The record holds the warning's lines, the second naming the station.
  ASSERT_EQ(dir.record().problems.size(), 1u);
  const std::vector<ResultMessage>& messages = dir.record().problems[0].messages;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, "***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****");
  // Only the line that names a station carries that station in the record.
  EXPECT_FALSE(messages[0].station.has_value());
  EXPECT_EQ(messages[1].text,
            "***** DEFLECTION, MOMENT OR SHEAR IS NOT A FINITE NUMBER AT STATION    10 *****");
  EXPECT_EQ(messages[1].station, 10);
  // None of the three output files may show a textual infinity or NaN in any of the spellings
  // listed.
  for (const std::string& text : {report, dir.log(), dir.plot()}) {
    for (const char* garbage : {"Inf", "inf", "NaN", "nan", "INF", "NAN"}) {
      EXPECT_EQ(text.find(garbage), std::string::npos) << garbage;
    }
  }
}

TEST_F(RunTest, NegativeMaxitEndsWithoutMessageAfterTheHeightBlock) {
  // A negative iteration count ends the run as NegativeCount. The echo stops after the increment
  // length, with no error text, but the closing line is still written.
  ASSERT_EQ(dir.run("T\n1 0 0 0 0 0 3 0 0 0 0 0\n40 12.0 10 0.001 0 12 480 -1 0 0\n0\n"), 0);
  EXPECT_EQ(dir.end(), RunEnd::NegativeCount);
  const std::string report = dir.report();
  const auto height = report.find("INCREMENT LENGTH");
  ASSERT_NE(height, std::string::npos);
  EXPECT_EQ(report.find("MAXIMUM NUMBER OF ITERATIONS"), std::string::npos);
  EXPECT_EQ(report.find("ERROR"), std::string::npos);
  EXPECT_TRUE(report.ends_with("END OF ANALYSIS" + std::string(29, ' ') + "\n"));
}

TEST_F(RunTest, MissingRunControlFileRunsNothing) {
  // No NAMES.dat exists here, because only run() writes it. The run returns 2 and never starts.
  engine::Run run(dir.path(), std::cerr, AnalysisInstant::local_clock());
  EXPECT_EQ(run.execute(), 2);
  EXPECT_EQ(run.end(), RunEnd::NotStarted);
}

TEST_F(RunTest, MissingInputFileOpensNoOutput) {
  const struct {
    std::string name;   // in NAMES.dat
    std::string shown;  // on the console
  } cases[] = {{"nothere.dat", "nothere.dat"},
               // An escape sequence in a name reaches the console defused.
               {"no\x1b[2Jthere.dat", "no?[2Jthere.dat"}};
  for (const auto& c : cases) {
    // This NAMES.dat has five records; the two temporary-file names stay unset.
    dir.write("NAMES.dat", "V\n" + c.name + "\njob.out\njob.plt\njob.log\n");
    std::ostringstream console;
    engine::Run run(dir.path(), console, AnalysisInstant::local_clock());
    EXPECT_EQ(run.execute(), 2);
    EXPECT_EQ(console.str(), " lumbor: cannot open the input data file " + c.shown + "\n");
    // A missing input file stops the run before the report is opened.
    EXPECT_FALSE(dir.exists("job.out"));
  }
}

// A file the run writes must never be the input data file: opening it for
// output would empty the input before it is read.
TEST_F(RunTest, AnOutputNamedLikeTheInputRunsNothingAndKeepsTheInput) {
  const struct {
    const char* name;
    const char* names_dat;
  } cases[] = {
      {"report", "V\njob.dat\njob.dat\njob.plt\njob.log\npy.tmp\nep.tmp\n"},
      {"plot data, spelt another way", "V\njob.dat\njob.out\n./job.dat\njob.log\npy.tmp\nep.tmp\n"},
      {"iteration log", "V\njob.dat\njob.out\njob.plt\njob.dat\npy.tmp\nep.tmp\n"},
      {"p-y curve file", "V\njob.dat\njob.out\njob.plt\njob.log\njob.dat\nep.tmp\n"},
      {"earth-pressure file", "V\njob.dat\njob.out\njob.plt\njob.log\npy.tmp\njob.dat\n"},
  };
  const std::string input = problem("T", 0, 0, "", 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("NAMES.dat", c.names_dat);
    dir.write("job.dat", input);
    std::ostringstream console;
    engine::Run run(dir.path(), console, AnalysisInstant::local_clock());
    EXPECT_EQ(run.execute(), 2);
    EXPECT_EQ(run.end(), RunEnd::NotStarted);
    // The input file is left byte for byte as written, and the console gets exactly one line.
    EXPECT_EQ(dir.read("job.dat"), input);
    EXPECT_NE(console.str().find("is the input data file"), std::string::npos) << console.str();
    EXPECT_EQ(count(console.str(), "\n"), 1);
  }
}

// ILUMBOR reads NAMES.dat from the current directory, so the test moves into the run directory and
// back again. Wrong interface constants return LUMBOR_WRONG_CONSTANTS before any output file is
// opened or emptied.
TEST_F(RunTest, WrongInterfaceConstantsLeaveEveryFileUntouched) {
  dir.write("NAMES.dat", "V\njob.dat\njob.out\njob.plt\njob.log\n");
  dir.write("job.dat", problem("T", 0, 0, "", 0));
  dir.write("job.out", "previous report");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const int code = ILUMBOR(LUMBOR_INTERFACE_A + 1, LUMBOR_INTERFACE_B);
  std::filesystem::current_path(previous);
  EXPECT_EQ(code, LUMBOR_WRONG_CONSTANTS);
  EXPECT_EQ(dir.read("job.out"), "previous report");
  EXPECT_FALSE(dir.exists("job.plt"));
  EXPECT_FALSE(dir.exists("job.log"));
}

TEST_F(RunTest, EntryPointRunsNamesInTheCurrentDirectory) {
  dir.write("NAMES.dat", "V\njob.dat\njob.out\njob.plt\njob.log\n");
  dir.write("job.dat", problem("T", 0, 0, "", 0));
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const int code = ILUMBOR(LUMBOR_INTERFACE_A, LUMBOR_INTERFACE_B);
  std::filesystem::current_path(previous);
  // Correct constants run the names in the current directory to the closing line.
  EXPECT_EQ(code, LUMBOR_RUN_ENDED);
  EXPECT_NE(dir.read("job.out").find("END OF ANALYSIS"), std::string::npos);
}

}  // namespace
}  // namespace lumbor::engine

namespace lumbor::engine {
namespace {

// A run whose first problem stops after its echo, as inconsistent soil data stop it.
class StoppingRun : public Run {
 public:
  using Run::Run;

 protected:
  // The normal pass runs first, so the echo is in the report before Stop is thrown with code "2".
  void problem_pass() override {
    Run::problem_pass();
    throw common::Stop{"2"};
  }
};

TEST(RunStop, ReturnsTwoWithTheFilesClosedAndNoClosingLine) {
  testing_support::RunDirectory dir;
  dir.write("NAMES.dat", "V\njob.dat\njob.out\njob.plt\njob.log\n");
  dir.write("job.dat", "T\n1 0 0 0 0 0 3 0 0 0 0 0\n10 12.0 10 0.001 0 12 120 5 0 0\n0\n");
  std::ostringstream console;
  StoppingRun run(dir.path(), console, AnalysisInstant::local_clock());
  // A stop returns 2, prints "STOP 2" on the console and closes the files without a closing line
  // in either the report or the log.
  EXPECT_EQ(run.execute(), 2);
  EXPECT_EQ(run.end(), RunEnd::Stopped);
  EXPECT_EQ(console.str(), "STOP 2\n");
  const std::string report = dir.read("job.out");
  EXPECT_NE(report.find("PROGRAM CONTROL PARAMETERS"), std::string::npos);
  EXPECT_EQ(report.find("END OF ANALYSIS"), std::string::npos);
  EXPECT_EQ(dir.read("job.log").find("END OF ANALYSIS"), std::string::npos);
  // No results block follows a stop.
  EXPECT_EQ(dir.read("job.plt").find(" 0 11 1"), std::string::npos);
}

// A wall of ten 12-in increments on stiff linear springs under a head load:
// it closes at once; with DEFMAX below its deflection it fails instead.
std::string spring_wall(int nstage, int kend, double defmax) {
  // Ten increments of 12.0 give eleven stations. defmax goes through the stream's default
  // formatting, so 1e-9 is written as "1e-09".
  std::ostringstream in;
  in << "SPRING WALL\n1 0 1 1 0 0 0 0 " << nstage << " 0 0 0\n"
     << "10 12.0 " << defmax << " 0.001 0 12 120 20 0 0\n"
     << "0.0 10.0 1\n1 1 0 0\n'W'\n0 0 0 0 0 0 0 0\n0 0 0 1000 0 0 0 0 29.0E6 0 0 0\n0 0 0 0 0\n'N'\n"
     << "0 0\n"
     << "1\n1 0 0 1000 0 0\n"
     << "1\n0 10 1 5000 0\n"
     << kend << "\n";
  return in.str();
}

// Keeps each line holding exactly three integers and nothing more, such as " 2 11 1". A line like
// "1 2 3.5" leaves ".5" unread and is skipped.
std::vector<std::string> block_headers(const std::string& plot) {
  std::vector<std::string> headers;
  std::istringstream in(plot);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int a, b, c;
    std::string rest;
    if ((fields >> a >> b >> c) && !(fields >> rest)) headers.push_back(line);
  }
  return headers;
}

// The middle field is the row count, 11 for the eleven stations. A single problem that fails, with
// no block before it, shows 0 rows.
TEST(RunPlotBlocks, BlockCountsFollowStagesAndLongTerm) {
  struct Case {
    std::string input;
    std::vector<std::string> headers;
  } cases[] = {
      {spring_wall(2, 1, 10.0) + spring_wall(2, 2, 10.0), {" 2 11 1", " 2 11 1"}},
      {spring_wall(0, 9, 10.0) + spring_wall(0, 0, 10.0), {" 2 11 1", " 0 11 1"}},
      // A stage that exceeds the allowable deflection writes the short block with
      // the row count of the block before it.
      {spring_wall(2, 1, 10.0) + spring_wall(2, 2, 1e-9), {" 2 11 1", " 0 11 1"}},
      {spring_wall(0, 0, 1e-9), {" 0 0 1"}},
  };
  for (const Case& c : cases) {
    // Each case gets its own directory, created and removed inside the loop. The constructor also
    // clears any earlier directory of the same name.
    testing_support::RunDirectory dir;
    ASSERT_EQ(dir.run(c.input), 0);
    EXPECT_EQ(block_headers(dir.plot()), c.headers) << dir.plot();
  }
}

}  // namespace
}  // namespace lumbor::engine

namespace lumbor::engine {
namespace {

// A specified pressure table comes before the soil data; generated pressure and
// generated curves follow their soil data.
TEST(RunSoilData, OrderOfTheTablesAndTheGenerationMessages) {
  // A wall record set without pressure or soil tables, ended by two zero records.
  const std::string wall =
      "0.0 10.0 1\n1 1 0 0\n'W'\n0 0 0 0 0 0 0 0\n0 0 0 1000 0 0 0 0 29.0E6 0 0 0\n0 0 0 0 0\n"
      "'N'\n0 0\n0\n0\n";
  // Soil data: a line of ten values, a zero record, one layer description and two strength rows.
  const std::string soil =
      "10 12 12 0 0 1 0 0 0\n0 0 0 0 0 0\n0\n1 1 0\n4 120\n0.07 0 30 0 90 0\n0.07 0 30 0 90 0\n";
  struct Case {
    const char* name;
    std::string control;
    std::string tables;
    RunEnd end;
    const char* text;  // a line of the report
  } cases[] = {
      // The soil data follow the specified table: read in that order, the
      // curves are generated from them and the run goes to its end.
      {"SpecifiedThenSoilForCurves", "1 0 1 1 0 1 2 0 0 0 0 0", "2\n0 0\n120 10\n" + soil,
       RunEnd::Finished, "SOIL LAYERS AND STRENGTH DATA"},
      // The soil data read, the pressure is generated from them.
      {"SoilForPressure", "1 0 1 1 0 2 0 0 0 0 0 0", soil, RunEnd::Finished,
       "      FREE HEIGHT OF WALL                    =  8.333E-01 FT"},
  };
  for (const Case& c : cases) {
    testing_support::RunDirectory dir;
    // Assembles a title, the case's control record, a grid of ten increments of 12.0 with five
    // iterations, the wall, the case's tables and the end code 0.
    const std::string input = "T\n" + c.control + "\n10 12.0 10 0.001 0 12 120 5 0 0\n" + wall +
                              c.tables + "0\n";
    ASSERT_EQ(dir.run(input), 0) << c.name;
    // Both orders must reach the normal end of the run and show the expected line in the report.
    EXPECT_EQ(dir.end(), c.end) << c.name << "\n" << dir.report();
    EXPECT_NE(dir.report().find(std::string(c.text)), std::string::npos)
        << c.name << "\n"
        << dir.report();
  }
}

}  // namespace
}  // namespace lumbor::engine
