// Every input of the committed fuzz corpus and every finding kept in
// fuzz/regressions/ is run again through the fuzz targets' own code, as an
// ordinary test: each must be read or refused cleanly, and (under the
// sanitizer build) without a memory or undefined-behaviour fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/harness.h"

namespace lumbor::fuzz {
namespace {

namespace fs = std::filesystem;

struct FuzzInput {
  std::string target;  // the target's folder: free_reader, run, ...
  fs::path path;
};

// The inputs of one target: its corpus and its regressions.
std::vector<FuzzInput> inputs_of(const std::string& target) {
  std::vector<FuzzInput> found;
  for (const char* folder : {"fuzz/corpus/", "fuzz/regressions/"}) {
    const fs::path dir = fs::path(LUMBOR_SOURCE_DIR) / (folder + target);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) found.push_back({target, entry.path()});
    }
  }
  std::sort(found.begin(), found.end(),
            [](const FuzzInput& a, const FuzzInput& b) { return a.path < b.path; });
  return found;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string test_name(const ::testing::TestParamInfo<FuzzInput>& info) {
  std::string name = info.param.path.parent_path().parent_path().filename().string() + "_" +
                     info.param.path.stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class FreeReaderInput : public ::testing::TestWithParam<FuzzInput> {};

TEST_P(FreeReaderInput, IsReadOrRefusedCleanly) {
  EXPECT_EQ(free_reader_input(contents(GetParam().path)), "");
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FreeReaderInput, ::testing::ValuesIn(inputs_of("free_reader")),
                         test_name);

class WholeRunInput : public ::testing::TestWithParam<FuzzInput> {};

TEST_P(WholeRunInput, EndsCleanlyWithoutNonFiniteResults) {
  const WorkDirectory directory;
  EXPECT_EQ(whole_run_input(directory, contents(GetParam().path)), "");
}

INSTANTIATE_TEST_SUITE_P(Fuzz, WholeRunInput, ::testing::ValuesIn(inputs_of("run")), test_name);

class PyCurveFileInput : public ::testing::TestWithParam<FuzzInput> {};

TEST_P(PyCurveFileInput, IsReadBackFitForTheSolutionOrRefused) {
  const WorkDirectory directory;
  EXPECT_EQ(py_curve_file_input(directory, contents(GetParam().path)), "");
}

INSTANTIATE_TEST_SUITE_P(Fuzz, PyCurveFileInput, ::testing::ValuesIn(inputs_of("py_curve_file")),
                         test_name);

class EarthPressureFileInput : public ::testing::TestWithParam<FuzzInput> {};

TEST_P(EarthPressureFileInput, IsReadBackIntoFiniteLoadsOrRefused) {
  const WorkDirectory directory;
  EXPECT_EQ(earth_pressure_file_input(directory, contents(GetParam().path)), "");
}

INSTANTIATE_TEST_SUITE_P(Fuzz, EarthPressureFileInput,
                         ::testing::ValuesIn(inputs_of("earth_pressure_file")), test_name);

// The harness's own checks must see what they look for, or a clean replay
// proves nothing.
TEST(FuzzHarness, FindsNonFiniteWordsInEachPrintedForm) {
  struct Case {
    const char* text;
    const char* word;
  };
  const Case cases[] = {
      {"      1.000E+00       NaN", "NaN"},
      {"  Infinity", "Inf"},
      {"      -Inf", "Inf"},
      {" 1.5 nan", "nan"},
      {" -inf 2", "inf"},
      {"     SOIL INFORMATION\n  0.120E+02  -0.00", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(non_finite_word(c.text), c.word) << c.text;
}

TEST(FuzzHarness, FreeReaderInputReadsUntilTheFileEnds) {
  // Two integer fields per read, no title: "1 2" and "3 4" are read, then the
  // end of the file refuses the third read with a message naming its line.
  EXPECT_EQ(free_reader_input(std::string("\x01\x00\x00", 3) + "1 2\n3 4\n"), "");
}

TEST(FuzzHarness, WholeRunOfABundledExampleEndsNormally) {
  const WorkDirectory directory;
  EXPECT_EQ(whole_run_input(
                directory, contents(fs::path(LUMBOR_SOURCE_DIR) / "examples/cantilever-sheet-pile.dat")),
            "");
  EXPECT_NE(directory.read("job.out").find("END OF ANALYSIS"), std::string::npos);
}

}  // namespace
}  // namespace lumbor::fuzz
