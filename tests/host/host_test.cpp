#include "host/host.h"

#include <gtest/gtest.h>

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
    dir_ = fs::temp_directory_path() /
           (std::string("lumbor-host-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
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

struct ArgCase {
  const char* name;
  std::vector<std::string> args;
  int code;
};

class HostArguments : public HostTest, public ::testing::WithParamInterface<ArgCase> {};

TEST_P(HostArguments, ExitCodes) { EXPECT_EQ(run(GetParam().args), GetParam().code); }

INSTANTIATE_TEST_SUITE_P(
    Cases, HostArguments,
    ::testing::Values(ArgCase{"Help", {"--help"}, kExitFinished},
                      ArgCase{"Version", {"--version"}, kExitFinished},
                      ArgCase{"UnknownOption", {"--fast"}, kExitUsage},
                      ArgCase{"OutDirWithoutValue", {"x.dat", "--out-dir"}, kExitUsage},
                      ArgCase{"TwoInputs", {"a.dat", "b.dat"}, kExitUsage},
                      ArgCase{"MissingInput", {"/nonexistent/job.dat"}, kExitFileError},
                      ArgCase{"MissingOutDir",
                              {"--out-dir", "/nonexistent/dir", "/etc/hostname"},
                              kExitFileError}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace lumbor::host
