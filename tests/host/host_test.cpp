#include "host/host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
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

TEST_F(HostTest, InputThatItsReportWouldOverwriteIsKept) {
  // job.out analysed beside itself would have job.out as its report.
  const std::string job = input("job.out", kGoodInput);
  EXPECT_EQ(run({job}), kExitFileError);
  std::ifstream kept(job);
  std::stringstream text;
  text << kept.rdbuf();
  EXPECT_EQ(text.str(), kGoodInput);
  const std::string err = err_.str();
  EXPECT_NE(err.find("is the input data file"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(HostTest, NamesThatNamesDatCannotCarryAreRefused) {
  for (const std::string name : {"job\n.dat", "job.dat "}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run({input(name, kGoodInput)}), kExitFileError);
    EXPECT_NE(err_.str().find("line break or ends in a blank"), std::string::npos) << err_.str();
  }
}

// Without arguments the host runs NAMES.dat in the current directory, as a
// graphical front end would, and ends with the entry point's return code.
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
  EXPECT_EQ(said_without_names, " lumbor: cannot open the run-control file NAMES.dat\n");
  EXPECT_EQ(with_names, 0);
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
        ArgCase{"MissingOutDir",
                {"--out-dir", "/nonexistent/dir", "/etc/hostname"},
                kExitFileError,
                "the output directory /nonexistent/dir does not exist"}),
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
