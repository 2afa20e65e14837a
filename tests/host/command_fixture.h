// What the tests of the command share: a file's bytes, a bundled example's
// text, and a fixture that gives each test a folder of its own and runs the
// command in the test's process, its console captured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"

namespace lumbor::test_support {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::filesystem::path example_path(const std::string& name) {
  return std::filesystem::path(LUMBOR_SOURCE_DIR) / "examples" / (name + ".dat");
}

inline std::string example_text(const std::string& name) { return read_file(example_path(name)); }

// A folder of its own per test (named after the test and the process, so that
// tests run side by side never share one), removed after it; run() calls the
// command with `leading` before the test's arguments ("design", "studio", or
// nothing for a plain run).
class CommandTest : public ::testing::Test {
 protected:
  CommandTest(std::string prefix, std::vector<std::string> leading)
      : prefix_(std::move(prefix)), leading_(std::move(leading)) {}

  void SetUp() override {
    std::string name = prefix_ + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  int run(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"lumbor"};
    for (const auto& a : leading_) argv.push_back(a.c_str());
    for (const auto& a : args) argv.push_back(a.c_str());
    out_.str("");
    err_.str("");
    return host::run_host(static_cast<int>(argv.size()), argv.data(), out_, err_);
  }

  std::filesystem::path dir_;
  std::ostringstream out_, err_;

 private:
  std::string prefix_;
  std::vector<std::string> leading_;
};

}  // namespace lumbor::test_support
