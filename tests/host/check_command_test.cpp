// `lumbor check`: every record of an input shown with its line, its fields
// named, valued and in their units, the problems and stages, and the messages
// of the run; exit code 0 for a clean input, 2 for one with an error.
#include "host/check_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;

// A 10 ft steel wall of 10 increments on two linear user p-y curves, at its
// middle and at its tip (English); one alone would leave it free to turn.
std::string wall_input(const std::string& record_2 = "10 12.0 10.0 0.001 0 12 120 30 0 0",
                       const std::string& loads = "0") {
  return "T\n1 0 1 1 0 0 1 2 0 0 0 0\n" + record_2 +
         "\n0.0 10.0 1\n1 1 0 0\n'W'\n0 0 0 0 0 0 0 0\n0 0 0 500 0 0 0 0 29.0E6 0 0 0\n"
         "0 0 0 0 0\n'N'\n0 0\n" +
         loads + "\n0\n5 2 1.0 1.0\n-10 5000\n10 -5000\n10 2 1.0 1.0\n-10 5000\n10 -5000\n0\n";
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CheckCommandTest, ARecordIsShownWithItsLineFieldsUnitsAndMeanings) {
  int code = -1;
  const std::string shown = check_text("wall.dat", wall_input(), false, code);
  EXPECT_EQ(code, kExitFinished);
  // Control record 2 of an English problem: lengths in inches.
  const std::string expected =
      "  line 3: 10 12.0 10.0 0.001 0 12 120 30 0 0\n"
      "    problem 1, control record 2\n"
      "      NINC      10                  number of increments of the station grid\n"
      "      HINC      12.0 in             increment length\n"
      "      DEFMAX    10.0 in             maximum allowable deflection\n"
      "      DEFTOL    0.001 in            deflection closure tolerance\n";
  EXPECT_NE(shown.find(expected), std::string::npos) << shown;
  // A code is explained by what it means; a wall-section depth is in feet.
  EXPECT_NE(shown.find("      IUNIT     1                   unit system: English units"),
            std::string::npos);
  EXPECT_NE(shown.find("      XBOT      10.0 ft "), std::string::npos);
  EXPECT_NE(shown.find("    problem 1, user p-y curve 1, p-y curve point 2\n"), std::string::npos);
  EXPECT_NE(shown.find("\n1 problem: problem 1 single\n"), std::string::npos);
  EXPECT_NE(shown.find("The input reads cleanly."), std::string::npos);
}

struct FaultCase {
  const char* name;
  std::string input;
  const char* message;  // what the check shows
};

class CheckFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CheckFaultTest, IsShownAndEndsWithExitCodeTwo) {
  int code = -1;
  const std::string shown = check_text("wall.dat", GetParam().input, false, code);
  EXPECT_EQ(code, kExitInputError);
  EXPECT_NE(shown.find(GetParam().message), std::string::npos) << shown;
  EXPECT_NE(shown.find("The input has an error."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CheckFaultTest,
    ::testing::Values(
        // A decimal point in an integer field: the reader refuses the value,
        // and the engine's run says the same.
        FaultCase{"MalformedValue", wall_input("10.5 12.0 10.0 0.001 0 12 120 30 0 0"),
                  "The file cannot be read on: ERROR -- "},
        FaultCase{"FileEndsInsideARecord", "T\n1 0 1 1 0 0\n", "ENDS AT LINE 2"},
        // A check of the engine's own, after reading: its message as the run gives it.
        FaultCase{"LoadStationsBackwards",
                  wall_input("10 12.0 10.0 0.001 0 12 120 30 0 0", "1\n1 5 2 100 0 0"),
                  "problem 1, error: ERROR STOP -- STATIONS NOT IN ORDER"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CheckCommandTest, LinesAfterTheLastProblemAreNamedAsNotRead) {
  int code = -1;
  const std::string text = wall_input() + "LEFT OVER\n1 2 3\n";
  const std::string shown = check_text("wall.dat", text, false, code);
  EXPECT_EQ(code, kExitFinished);
  EXPECT_NE(shown.find("  lines 21 to 22 follow the last problem and are not read\n"),
            std::string::npos)
      << shown;
}

TEST(CheckCommandTest, JsonNamesEveryFieldWithItsValueAndUnit) {
  int code = -1;
  const auto doc = nlohmann::json::parse(check_text("wall.dat", wall_input(), true, code));
  EXPECT_EQ(code, kExitFinished);
  EXPECT_TRUE(doc["ok"].get<bool>());
  const auto& records = doc["problems"][0]["records"];
  const auto& control2 = records[2];
  EXPECT_EQ(control2["record"], "CONTROL2");
  EXPECT_EQ(control2["first_line"], 3);
  EXPECT_EQ(control2["fields"][1]["name"], "HINC");
  EXPECT_EQ(control2["fields"][1]["value"], 12.0);
  EXPECT_EQ(control2["fields"][1]["unit"], "in");
  EXPECT_EQ(records.back()["record"], "END");
  // The input reads without fault; what the analysis of this small wall warns
  // of is not the reading's.
  EXPECT_EQ(doc["messages"].size(), 0u) << doc["messages"].dump();
}

// Every line of every bundled example that holds a value belongs to a record
// the check shows, and every example reads cleanly.
TEST(CheckCommandTest, EveryLineOfEveryExampleIsExplained) {
  for (const auto& entry : fs::directory_iterator(fs::path(LUMBOR_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".dat") continue;
    const std::string text = file_text(entry.path());
    int code = -1;
    const auto doc = nlohmann::json::parse(check_text("x", text, true, code));
    EXPECT_EQ(code, kExitFinished) << entry.path();
    std::set<int> explained;
    for (const auto& problem : doc["problems"]) {
      for (const auto& record : problem["records"]) {
        for (int l = record["first_line"].get<int>(); l <= record["last_line"].get<int>(); ++l) {
          explained.insert(l);
        }
      }
    }
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      EXPECT_TRUE(explained.count(number)) << entry.path().filename() << " line " << number;
    }
  }
}

TEST(CheckCommandTest, ArgumentsAndFilesThatCannotBeUsedAreRefused) {
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{}, kExitUsage, "check needs an input data file"},
      {{"a.dat", "b.dat"}, kExitUsage, "check takes one input data file"},
      {{"--frobnicate", "a.dat"}, kExitUsage, "unknown option --frobnicate"},
      {{"/nonexistent/wall.dat"}, kExitFileError, "cannot read the input data file"},
      {{"/"}, kExitFileError, "cannot read the input data file /"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(run_check(c.args, out, err), c.code);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace lumbor::host
