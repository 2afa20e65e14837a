// End-to-end runs of the bundled examples, compared byte for byte with their
// reviewed report, plot data and iteration log in tests/examples/expected/.
// Set LUMBOR_REGENERATE=1 to rewrite the expected files for review.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run.h"

namespace lumbor {
namespace {
namespace fs = std::filesystem;

// Reads in binary mode so the comparison sees line ends byte for byte, with no text-mode
// translation.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first line where two texts part, for a readable failure.
std::string first_difference(const std::string& expected, const std::string& actual) {
  // Both texts are read line by line in step, and the first line where they differ, or where one
  // runs out first, is reported.
  std::istringstream e(expected), a(actual);
  std::string le, la;
  for (int line = 1;; ++line) {
    const bool more_e = static_cast<bool>(std::getline(e, le));
    const bool more_a = static_cast<bool>(std::getline(a, la));
    // Both ran out with every line equal, which happens when only a trailing newline differs:
    // "a\n" and "a" each give the single line "a".
    if (!more_e && !more_a) return "texts differ only in their last line end";
    if (le != la || more_e != more_a) {
      return "line " + std::to_string(line) + "\n  expected: [" + (more_e ? le : "<end>") +
             "]\n  actual:   [" + (more_a ? la : "<end>") + "]";
    }
  }
}

// Sorted because directory_iterator gives no fixed order; this keeps the order of the test
// instances stable from run to run.
std::vector<std::string> example_stems() {
  std::vector<std::string> stems;
  for (const auto& entry : fs::directory_iterator(fs::path(LUMBOR_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() == ".dat") stems.push_back(entry.path().stem().string());
  }
  std::sort(stems.begin(), stems.end());
  return stems;
}

class Example : public ::testing::TestWithParam<std::string> {};

TEST_P(Example, MatchesItsReviewedFiles) {
  const std::string stem = GetParam();
  const fs::path source = fs::path(LUMBOR_SOURCE_DIR);
  // One directory per process: test runs of two build trees never share one.
  const fs::path work = fs::temp_directory_path() /
                        ("lumbor-example-" + std::to_string(::getpid()) + "-" + stem);
  // Clears anything left from an earlier run with the same name, since copy_file fails when its
  // target already exists.
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy_file(source / "examples" / (stem + ".dat"), work / (stem + ".dat"));
  // The report, plot and log names given here are the files read back below under .out, .plt and
  // .log.
  std::ofstream(work / "NAMES.dat") << "EXAMPLE\n"
                                    << stem << ".dat\n"
                                    << stem << ".out\n"
                                    << stem << ".plt\n"
                                    << stem << ".log\n"
                                    << "py.tmp\nep.tmp\n";
  // The reviewed reports were made at 2024-03-07 09:05:30 UTC.
  std::ostringstream console;
  // The fixed instant makes any time the run prints match the reviewed files.
  engine::Run run(work, console, engine::AnalysisInstant::fixed(1709802330));
  const int code = run.execute();
  EXPECT_EQ(code, 0) << console.str();

  // Only the presence of the variable is checked, so even LUMBOR_REGENERATE=0 rewrites the files.
  const bool regenerate = std::getenv("LUMBOR_REGENERATE") != nullptr;
  for (const char* ext : {".out", ".plt", ".log"}) {
    const fs::path expected_path = source / "tests" / "examples" / "expected" / (stem + ext);
    const std::string actual = read_file(work / (stem + ext));
    // In regenerate mode nothing is compared, so the test passes whatever the run wrote.
    if (regenerate) {
      std::ofstream(expected_path, std::ios::binary) << actual;
      continue;
    }
    ASSERT_TRUE(fs::exists(expected_path)) << "no reviewed file " << expected_path;
    const std::string expected = read_file(expected_path);
    // EXPECT_TRUE is used rather than EXPECT_EQ so a failure prints only the first differing line,
    // not both whole files.
    EXPECT_TRUE(expected == actual) << stem << ext << ": " << first_difference(expected, actual);
  }
  fs::remove_all(work);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_',
// for example "wall-2.a" becomes "wall_2_a".
INSTANTIATE_TEST_SUITE_P(Bundled, Example, ::testing::ValuesIn(example_stems()),
                         [](const auto& case_info) {
                           std::string name = case_info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace lumbor
