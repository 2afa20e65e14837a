// `lumbor design`: its arguments, the files it leaves, its results document
// against the shipped schema and the design panel of the results page.
#include "host/design_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/command_fixture.h"
#include "host/host.h"
#include "host/schema_check.h"

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

using test_support::example_path;
using test_support::read_file;

class DesignCommandTest : public test_support::CommandTest {
 protected:
  DesignCommandTest() : CommandTest("lumbor-design-", {"design"}) {}
  void SetUp() override {
    CommandTest::SetUp();
    fs::copy_file(example_path("anchored-sheet-pile-layered"), dir_ / "wall.dat");
  }
  std::string wall() const { return (dir_ / "wall.dat").string(); }
};

TEST_F(DesignCommandTest, WrongArgumentsAreRefusedWithAPlainMessage) {
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{}, kExitUsage, "lumbor design: no input data file given"},
      {{"--bogus"}, kExitUsage, "lumbor design: unknown option --bogus"},
      {{"WALL", "--yield"},
       kExitUsage,
       "lumbor design: --yield wants N=VALUE with a cross-section number"},
      {{"WALL", "--yield", "1=-5"}, kExitUsage, "not 1=-5"},
      {{"WALL", "--yield", "0=50000"}, kExitUsage, "not 0=50000"},
      {{"WALL", "--anchor-capacity", "1=x"},
       kExitUsage,
       "lumbor design: --anchor-capacity wants N=VALUE with a tie-back number"},
      {{"WALL", "--embedment", "0"}, kExitUsage, "the embedment target 0 is not a factor"},
      {{"WALL", "--embedment", "1e9"}, kExitUsage, "the embedment target 1e9 is not a factor"},
      {{"WALL", "OTHER"}, kExitUsage, "only one input data file"},
      {{"nowhere.dat"},
       kExitFileError,
       "lumbor design: cannot read the input data file nowhere.dat"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
      if (a == "WALL") a = wall();
    }
    EXPECT_EQ(run(args), c.code) << c.message;
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
  }
}

TEST_F(DesignCommandTest, AnswersOnTheConsoleInTheDocumentAndOnThePage) {
  ASSERT_EQ(run({wall(), "--fos", "--embedment", "1.3", "--yield", "1=39000", "--anchor-capacity",
                 "1=60000", "--json", "--html"}),
            kExitFinished)
      << err_.str();
  const std::string console = out_.str();
  for (const char* said :
       {"Factor of safety by strength reduction", "governing: problem 1",
        "Required embedment for F >= 1.30", "Bending (M/S", "Tie backs (force per tie back"}) {
    EXPECT_NE(console.find(said), std::string::npos) << said << "\n" << console;
  }
  for (const char* ext : {".out", ".plt", ".log", ".json", ".html"}) {
    EXPECT_TRUE(fs::exists(dir_ / (std::string("wall") + ext))) << ext;
    EXPECT_FALSE(fs::exists(dir_ / (std::string("wall") + ext + ".part"))) << ext;
  }
  const json doc = json::parse(read_file(dir_ / "wall.json"));
  checks::SchemaCheck check(
      json::parse(read_file(fs::path(LUMBOR_SOURCE_DIR) / "host" / "results.schema.json")));
  const std::vector<std::string> errors = check.errors(doc);
  EXPECT_TRUE(errors.empty()) << errors.front();
  const json& d = doc.at("design");
  EXPECT_EQ(d.at("factor_of_safety").at("stages").at(0).at("state"), "found");
  EXPECT_TRUE(d.at("embedment").at("found").get<bool>());
  EXPECT_EQ(d.at("tie_backs").at(0).at("capacity"), 60000.0);
  const std::string page = read_file(dir_ / "wall.html");
  const std::size_t panel = page.find("<section id=\"design\"");
  ASSERT_NE(panel, std::string::npos);
  EXPECT_LT(panel, page.rfind("</body>"));
  EXPECT_NE(page.find("Embedment search: F against tip depth"), std::string::npos);
  EXPECT_NE(page.find("moment utilisation M/(S fy)"), std::string::npos);
}

// A wall whose soil is given as curves and pressures of its own has no factor
// by strength reduction and no embedment search: one run in all, and no list
// of lengths tried, which would be empty.
TEST_F(DesignCommandTest, ConsoleSaysWhatIsNotDefinedWithoutAnEmptyList) {
  fs::copy_file(example_path("tied-soldier-pile"), dir_ / "given.dat");
  ASSERT_EQ(run({(dir_ / "given.dat").string()}), kExitFinished) << err_.str();
  const std::string console = out_.str();
  EXPECT_NE(console.find("(1 run in all)"), std::string::npos) << console;
  EXPECT_NE(console.find("NOT DEFINED: NO PROBLEM GENERATES"), std::string::npos) << console;
  EXPECT_EQ(console.find("lengths tried"), std::string::npos) << console;
}

// The console shows its figures as an engineer reads them: moments per foot or
// metre of wall, depths in feet or metres, tie-back forces in kip or kN, in
// fixed point; the document keeps the engine's values, from which the shown
// ones are worked out here by hand.
TEST_F(DesignCommandTest, ConsoleShowsDisplayUnitsAndTheDocumentTheEnginesValues) {
  const struct {
    const char* example;
    bool si;
  } cases[] = {
      {"anchored-sheet-pile-layered", false},  // one foot of wall, lb and in
      {"tied-soldier-pile", true},             // soldier piles 2.5 m apart, kN and m
  };
  for (const auto& c : cases) {
    const fs::path input = dir_ / (std::string(c.example) + ".dat");
    fs::copy_file(example_path(c.example), input);
    ASSERT_EQ(run({input.string(), "--fos", "--yield", "1=39000", "--json"}), kExitFinished)
        << err_.str();
    const std::string console = out_.str();
    const json doc = json::parse(read_file(dir_ / (std::string(c.example) + ".json")));
    const json& problem = doc.at("problems").at(0);
    const double width = problem.at("wall_width").get<double>();
    const json& stage = doc.at("design").at("utilisation").at(0);
    const int peak = stage.at("peak_station").get<int>();
    double M = 0.0, depth = 0.0;
    for (const json& row : stage.at("stations")) {
      if (row.at("station").get<int>() == peak) {
        M = row.at("moment").get<double>();
        depth = row.at("depth").get<double>();
      }
    }
    ASSERT_NE(M, 0.0) << c.example;
    // lb-in for `width` inches -> kip-ft per foot; kN-m for `width` metres -> kN-m per metre.
    const double shown_M = c.si ? M / width : M * (12.0 / width) / 12000.0;
    char line[200];
    std::snprintf(line, sizeof line, "peak at %.2f %s (station %d, cross section 1): M = %.*f %s",
                  depth, c.si ? "m" : "ft", peak, c.si ? 1 : 2, shown_M,
                  c.si ? "kN\u00b7m/m" : "kip-ft/ft");
    EXPECT_NE(console.find(line), std::string::npos) << line << "\n" << console;

    const json& tie_back = doc.at("design").at("tie_backs").at(0);
    const double to_shown = c.si ? 1.0 : 1.0 / 1000.0;
    std::snprintf(line, sizeof line, "        1         1  %9.1f  %9.1f  %9.1f",
                  tie_back.at("prestress").get<double>() * to_shown,
                  tie_back.at("force").get<double>() * to_shown,
                  tie_back.at("change_from_prestress").get<double>() * to_shown);
    EXPECT_NE(console.find(line), std::string::npos) << line << "\n" << console;
    EXPECT_NE(console.find(c.si ? "(force per tie back, kN;" : "(force per tie back, kip;"),
              std::string::npos)
        << console;
    // Nothing in the engine's own units, nor in exponent form.
    EXPECT_EQ(console.find(" lb-in"), std::string::npos) << console;
    EXPECT_EQ(console.find("e+"), std::string::npos) << console;
  }
}

}  // namespace
}  // namespace lumbor::host
