#include "host/host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One directory per test and process, also for the cases of a parameterised test.
    std::string name = std::string("lumbor-host-") + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = fs::temp_directory_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override { fs::remove_all(dir_); }

  int run(std::vector<std::string> args) {
    std::vector<const char*> argv{"lumbor"};
    for (const auto& a : args) argv.push_back(a.c_str());
    out_.str("");
    err_.str("");
    return run_host(static_cast<int>(argv.size()), argv.data(), out_, err_);
  }
  std::string input(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }

  fs::path dir_;
  std::ostringstream out_, err_;
};

const char* kGoodInput =
    "WALL\n1 0 0 0 0 0 3 0 0 0 0 0\n10 12.0 10.0 0.001 0 12 120 30 0 0\n0\n";

TEST_F(HostTest, AnalysesAFileAndLeavesItsThreeFilesBesideIt) {
  const std::string job = input("job.dat", kGoodInput);
  EXPECT_EQ(run({job}), kExitFinished);
  EXPECT_TRUE(fs::exists(dir_ / "job.out"));
  EXPECT_TRUE(fs::exists(dir_ / "job.plt"));
  EXPECT_TRUE(fs::exists(dir_ / "job.log"));
  EXPECT_NE(out_.str().find((dir_ / "job.out").string()), std::string::npos);
  EXPECT_NE(out_.str().find("ended normally"), std::string::npos);
  // Only the input and the three results are left: no run-control or working file.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 5);  // job.dat, job.out, job.plt, job.log, out/
}

TEST_F(HostTest, OutDirReceivesTheResults) {
  const std::string job = input("job.dat", kGoodInput);
  EXPECT_EQ(run({job, "--out-dir", (dir_ / "out").string()}), kExitFinished);
  EXPECT_TRUE(fs::exists(dir_ / "out" / "job.out"));
  EXPECT_FALSE(fs::exists(dir_ / "job.out"));
}

TEST_F(HostTest, InputErrorGivesItsMessageAndCodeTwo) {
  const std::string job = input("bad.dat", "WALL\n1 x 0\n");
  EXPECT_EQ(run({job}), kExitInputError);
  EXPECT_NE(err_.str().find("INVALID INTEGER 'x' AT LINE 2"), std::string::npos);
  const std::string err = err_.str();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  std::ifstream report(dir_ / "bad.out");
  std::stringstream text;
  text << report.rdbuf();
  EXPECT_NE(text.str().find("END OF ANALYSIS"), std::string::npos);
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file lines of the report header name the input's directory, then each
// file without it.
std::string header_names(const fs::path& dir, const std::string& input, const std::string& stem) {
  return "     Path to file locations      : " + dir.string() + "/\n" +
         "     Name of input data file     : " + input + "\n" +
         "     Name of output file         : " + stem + ".out\n" +
         "     Name of plot output file    : " + stem + ".plt\n";
}

TEST_F(HostTest, ReportHeaderNamesTheFilesOfTheRun) {
  // A name ending in a blank is shown with its blank.
  for (const std::string name : {"job.dat", "job.dat "}) {
    SCOPED_TRACE("[" + name + "]");
    EXPECT_EQ(run({input(name, kGoodInput), "--quiet"}), kExitFinished) << err_.str();
    const std::string report = read_file(dir_ / "job.out");
    EXPECT_NE(report.find(header_names(dir_, name, "job")), std::string::npos) << report;
  }
}

struct OverwriteCase {
  const char* name;
  const char* input;  // analysed beside itself, it is also this results file
  const char* role;
};

class InputThatAResultsFileWouldOverwrite : public HostTest,
                                            public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(InputThatAResultsFileWouldOverwrite, IsKeptAndTheRunRefused) {
  const std::string job = input(GetParam().input, kGoodInput);
  EXPECT_EQ(run({job, "--quiet"}), kExitFileError);
  EXPECT_EQ(read_file(job), kGoodInput);
  EXPECT_EQ(err_.str(), std::string(" lumbor: the ") + GetParam().role + " " + job +
                            " is the input data file\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, InputThatAResultsFileWouldOverwrite,
                         ::testing::Values(OverwriteCase{"Report", "job.out", "report file"},
                                           OverwriteCase{"PlotData", "job.plt", "plot-data file"},
                                           OverwriteCase{"Log", "job.log", "iteration log"}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(HostTest, NameWithALineBreakIsRefused) {
  // The report header could not show it on its line.
  EXPECT_EQ(run({input("job\n.dat", kGoodInput)}), kExitFileError);
  EXPECT_NE(err_.str().find("holds a line break"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(dir_ / "job\n.out"));
}

// A layered wall whose rock has no strength: the curve generation stops.
std::string stopping_input() {
  std::string text =
      read_file(fs::path(LUMBOR_SOURCE_DIR) / "examples" / "anchored-sheet-pile-layered.dat");
  for (const auto& [line, by] : {std::pair<std::string, std::string>{"1 600.0", "6 600.0"},
                                 {"0.0637 5.0 0 0.01 0 0", "0.0637 0 0 0.01 100 0"},
                                 {"0.0637 7.0 0 0.01 0 0", "0.0637 0 0 0.01 100 0"}}) {
    const std::size_t at = text.find(line);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no line " << line;
      continue;
    }
    text.replace(at, line.size(), by);
  }
  return text;
}

// A results file whose place holds what no file may replace (a directory, or
// a link to the full device) ends the program before the run with code 4 and
// a message naming it; no file of the run is written, also when the run would
// have stopped.
struct ResultsFileCase {
  const char* name;
  const char* extension;
  bool full_device;  // else a directory stands where the file would go
  bool stops;        // the run stops before it ends
  const char* said;  // %s: the file's path
};

class ResultsFileFailure : public HostTest,
                           public ::testing::WithParamInterface<ResultsFileCase> {};

TEST_P(ResultsFileFailure, EndsWithCodeFourNamingTheFile) {
  const ResultsFileCase& c = GetParam();
  const fs::path place = dir_ / (std::string("job") + c.extension);
  if (c.full_device) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    fs::create_symlink("/dev/full", place);
  } else {
    fs::create_directory(place);
  }
  const std::string job = input("job.dat", c.stops ? stopping_input() : kGoodInput);
  EXPECT_EQ(run({job, "--json", "--quiet"}), kExitFileError);
  std::string said = c.said;
  const std::size_t at = said.find("%s");
  if (at != std::string::npos) said.replace(at, 2, place.string());
  EXPECT_EQ(err_.str(), said);
  for (const char* extension : {".out", ".plt", ".log", ".json"}) {
    if (extension == std::string(c.extension)) continue;
    EXPECT_FALSE(fs::exists(dir_ / (std::string("job") + extension))) << extension;
  }
  EXPECT_TRUE(fs::exists(fs::symlink_status(place)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultsFileFailure,
    ::testing::Values(
        ResultsFileCase{"ReportIsADirectory", ".out", false, false,
                        "lumbor: cannot write the report file %s: it is a directory\n"},
        ResultsFileCase{"PlotDataIsADirectory", ".plt", false, false,
                        "lumbor: cannot write the plot-data file %s: it is a directory\n"},
        ResultsFileCase{"LogIsADirectory", ".log", false, false,
                        "lumbor: cannot write the iteration log %s: it is a directory\n"},
        ResultsFileCase{"JsonIsADirectory", ".json", false, false,
                        "lumbor: cannot write the results file %s: it is a directory\n"},
        ResultsFileCase{"ReportIsALinkToADevice", ".out", true, false,
                        "lumbor: cannot write the report file %s: it is a symbolic link to a "
                        "device\n"},
        ResultsFileCase{"ReportOfAStoppedRunIsALinkToADevice", ".out", true, true,
                        "lumbor: cannot write the report file %s: it is a symbolic link to a "
                        "device\n"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Without arguments the host runs NAMES.dat in the current directory, as a
// graphical front end would, and ends with the entry point's return code;
// without NAMES.dat, the entry point's message is followed by the usage.
TEST_F(HostTest, WithoutArgumentsRunsTheNamesOfTheCurrentDirectory) {
  const auto previous = fs::current_path();
  fs::current_path(dir_);
  const int without_names = run({});
  const std::string said_without_names = err_.str();
  input("NAMES.dat", "V\njob.dat\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n");
  input("job.dat", kGoodInput);
  const int with_names = run({});
  fs::current_path(previous);
  EXPECT_EQ(without_names, 2);
  EXPECT_EQ(said_without_names.substr(0, said_without_names.find("Usage:")),
            " lumbor: cannot open the run-control file NAMES.dat\n\n");
  EXPECT_NE(said_without_names.find("lumbor batch DIR|FILES"), std::string::npos);
  EXPECT_EQ(with_names, 0);
  EXPECT_EQ(err_.str().find("Usage:"), std::string::npos);
  std::ifstream report(dir_ / "job.out");
  std::stringstream text;
  text << report.rdbuf();
  EXPECT_NE(text.str().find("END OF ANALYSIS"), std::string::npos);
}

struct ArgCase {
  const char* name;
  std::vector<std::string> args;
  int code;
  std::string said;  // what the console's error stream says; empty: nothing
};

class HostArguments : public HostTest, public ::testing::WithParamInterface<ArgCase> {};

TEST_P(HostArguments, ExitCodesAndWhy) {
  const ArgCase& c = GetParam();
  EXPECT_EQ(run(c.args), c.code);
  if (c.said.empty()) {
    EXPECT_EQ(err_.str(), "");
  } else {
    EXPECT_NE(err_.str().find(c.said), std::string::npos) << err_.str();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostArguments,
    ::testing::Values(
        ArgCase{"Help", {"--help"}, kExitFinished, ""},
        ArgCase{"Version", {"--version"}, kExitFinished, ""},
        ArgCase{"UnknownOption", {"--fast"}, kExitUsage, "unknown option --fast"},
        ArgCase{"OutDirWithoutValue", {"x.dat", "--out-dir"}, kExitUsage, "--out-dir needs"},
        ArgCase{"TwoInputs", {"a.dat", "b.dat"}, kExitUsage, "only one input data file"},
        ArgCase{"MissingInput",
                {"/nonexistent/job.dat"},
                kExitFileError,
                "cannot read the input data file /nonexistent/job.dat"},
        // Refused before the engine runs, which would only find that it cannot
        // open the report there.
        ArgCase{"OutDirIsAFile",
                {"--out-dir", "/etc/hostname", "/etc/hostname"},
                kExitFileError,
                "cannot create the output directory /etc/hostname: it is not a directory"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

struct EndCase {
  const char* name;
  engine::RunEnd end;
  int code;  // as the README's table of exit codes gives it
};

class RunEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(RunEnds, MapToTheDocumentedExitCodes) {
  EXPECT_EQ(exit_code(GetParam().end), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Ends, RunEnds,
                         ::testing::Values(EndCase{"Finished", engine::RunEnd::Finished, 0},
                                           EndCase{"NegativeCount", engine::RunEnd::NegativeCount,
                                                   0},
                                           EndCase{"InputError", engine::RunEnd::InputError, 2},
                                           EndCase{"Stopped", engine::RunEnd::Stopped, 3},
                                           EndCase{"NotStarted", engine::RunEnd::NotStarted, 4},
                                           EndCase{"WriteFailed", engine::RunEnd::WriteFailed, 4},
                                           // Never the input error's code: the input may be sound.
                                           EndCase{"Unexpected", engine::RunEnd::Unexpected, 5}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace lumbor::host

namespace lumbor::host {
namespace {

std::string example_text(const std::string& stem) {
  std::ifstream in(fs::path(LUMBOR_SOURCE_DIR) / "examples" / (stem + ".dat"), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string replaced(std::string text, const std::string& what, const std::string& by) {
  const std::size_t at = text.find(what);
  if (at == std::string::npos) ADD_FAILURE() << "no " << what;
  return text.replace(at, what.size(), by);
}

// A wall with generated curves and a warning (the excavation of control record
// 2, 150 in, is not the soil data's): the progress lines and the warning reach
// the console, except with --quiet, where nothing does.
TEST_F(HostTest, QuietShowsNothingButFailures) {
  const std::string job =
      input("sand.dat", replaced(example_text("cantilever-sheet-pile-sand"),
                                 "60 6.0 50.0 0.001 180.0", "60 6.0 50.0 0.001 150.0"));
  EXPECT_EQ(run({job}), kExitFinished);
  EXPECT_NE(err_.str().find(" READ SOIL DATA....\n"), std::string::npos) << err_.str();
  EXPECT_NE(out_.str().find("WARNING -- THE EXCAVATION OF CONTROL RECORD 2"), std::string::npos);
  EXPECT_EQ(run({job, "--quiet"}), kExitFinished);
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(out_.str(), "");
  // A failure is still told.
  EXPECT_EQ(run({input("bad.dat", "WALL\n1 x 0\n"), "--quiet"}), kExitInputError);
  EXPECT_NE(err_.str().find("the input has an error"), std::string::npos);
}

// The deflection limit exceeded: the run ends, but with its own code.
TEST_F(HostTest, AProblemWithoutSolutionExitsSix) {
  const std::string job = input("limit.dat", replaced(example_text("cantilever-sheet-pile"),
                                                      "60 6.0 50.0 0.001", "60 6.0 1.0 0.001"));
  EXPECT_EQ(run({job}), kExitNoSolution);
  EXPECT_NE(out_.str().find("The run ended; a problem has no solution.\n"), std::string::npos)
      << out_.str();
}

}  // namespace
}  // namespace lumbor::host
