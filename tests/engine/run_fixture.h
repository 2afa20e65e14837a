#pragma once
// A private directory holding NAMES.dat and an input data file, in which a run
// of the engine is made and its files are read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/run.h"

namespace lumbor::testing_support {

// 2024-03-07 09:05:30 UTC: the instant the report headers of the tests show.
inline constexpr std::time_t kTestInstant = 1709802330;

class RunDirectory {
 public:
  RunDirectory() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // One directory per test and process, also for the cases of a parameterised
    // test, so that test runs of two build trees never share one.
    std::string name = std::string("lumbor-run-") + std::to_string(::getpid()) + "-" +
                       info->test_suite_name() + "-" + info->name();
    for (char& c : name) {
      if (c == '<' || c == '>' || c == ',' || c == '/') c = '_';
    }
    dir_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~RunDirectory() { std::filesystem::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
  const std::filesystem::path& path() const { return dir_; }

  // Writes the standard NAMES.dat and the input, runs the engine, returns its code.
  int run(const std::string& input) {
    write("NAMES.dat", "TEST 1.0\njob.dat\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n");
    write("job.dat", input);
    engine::Run run(dir_, console_, engine::AnalysisInstant::fixed(kTestInstant));
    const int code = run.execute();
    end_ = run.end();
    record_ = run.take_record();
    return code;
  }
  std::string report() const { return read("job.out"); }
  std::string plot() const { return read("job.plt"); }
  std::string log() const { return read("job.log"); }
  std::string console() const { return console_.str(); }
  engine::RunEnd end() const { return end_; }
  const engine::RunRecord& record() const { return record_; }

 private:
  std::filesystem::path dir_;
  std::ostringstream console_;
  engine::RunEnd end_ = engine::RunEnd::NotStarted;
  engine::RunRecord record_;
};

}  // namespace lumbor::testing_support
