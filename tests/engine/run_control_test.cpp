/*
 * Checks the reading of run-control names. split_path cuts a file name into drive, directory, name
 * and extension, and read_run_control reads the NAMES.dat file of a directory. The file tests
 * write NAMES.dat byte for byte into a temporary directory that belongs to one test. They check
 * the twelve-column version label, the names cut and stripped of trailing blanks, the records that
 * stay unset, and the result for a missing file.
 */
#include "engine/run_control.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumbor::engine {
namespace {

struct SplitCase {
  const char* name;
  const char* path;
  PathParts expected;
};

class SplitPath : public testing::TestWithParam<SplitCase> {};

// All four parts are compared separately, so a failure shows which cut went wrong.
TEST_P(SplitPath, FollowsWindowsConventions) {
  const PathParts parts = split_path(GetParam().path);
  EXPECT_EQ(parts.drive, GetParam().expected.drive);
  EXPECT_EQ(parts.directory, GetParam().expected.directory);
  EXPECT_EQ(parts.name, GetParam().expected.name);
  EXPECT_EQ(parts.extension, GetParam().expected.extension);
}

// Both '/' and '\' separate directories, and the directory runs to the last separator of either
// kind. The extension starts at the last dot, so "a.b.dat" keeps "a.b" as the name. An extension
// longer than four characters after its dot is cut to four, so ".report" becomes ".repo".
INSTANTIATE_TEST_SUITE_P(
    Names, SplitPath,
    testing::Values(
        SplitCase{"DriveAndDirectory", "C:\\walls\\job1.dat", {"C:", "\\walls\\", "job1", ".dat"}},
        SplitCase{"NoDirectory", "job1.dat", {"", "", "job1", ".dat"}},
        SplitCase{"NoExtension", "C:\\walls\\job1", {"C:", "\\walls\\", "job1", ""}},
        SplitCase{
            "ForwardSlashes", "/home/eng/walls/stage.in", {"", "/home/eng/walls/", "stage", ".in"}},
        SplitCase{"MixedSeparators", "D:/walls\\a.b.dat", {"D:", "/walls\\", "a.b", ".dat"}},
        SplitCase{"DriveOnly", "C:job.dat", {"C:", "", "job", ".dat"}},
        SplitCase{"LongExtensionCut", "x.report", {"", "", "x", ".repo"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

class RunControlFile : public testing::Test {
 protected:
  // The directory name joins gtest's random seed and the test name, so two tests never share
  // NAMES.dat. TearDown removes the directory.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("lumbor-rc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Binary mode writes "\r\n" as given, so the reader itself must strip the carriage return.
  void write(const std::string& text) { std::ofstream(dir_ / "NAMES.dat", std::ios::binary) << text; }
  std::filesystem::path dir_;
};

TEST_F(RunControlFile, ReadsLabelAndNamesWithoutTrailingBlanks) {
  write("4.0.0.12 and more\r\njob.dat   \r\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n");
  std::ostringstream console;
  const auto rc = read_run_control(dir_, console);
  ASSERT_TRUE(rc.has_value());
  EXPECT_EQ(rc->version_label, "4.0.0.12 and");
  EXPECT_EQ(*rc->input(), "job.dat");
  EXPECT_EQ(*rc->earth_pressure(), "ep.tmp");
  EXPECT_TRUE(console.str().empty());
}

TEST_F(RunControlFile, ShortLabelIsPaddedAndMissingRecordsStayUnset) {
  write("1.0\nin.dat\nout.txt\n");
  std::ostringstream console;
  const auto rc = read_run_control(dir_, console);
  ASSERT_TRUE(rc.has_value());
  // A label shorter than twelve characters is padded with blanks to twelve. Records past the end
  // of the file stay unset and do not count as a read error.
  EXPECT_EQ(rc->version_label, "1.0         ");
  EXPECT_EQ(*rc->report(), "out.txt");
  EXPECT_FALSE(rc->plot().has_value());
  EXPECT_FALSE(rc->read_error);
}

TEST_F(RunControlFile, VeryLongRecordsKeepTheirFirstColumns) {
  // A label of a million characters; a name of exactly 255 characters ended the
  // Windows way; a longer one; a short name followed by a long run of blanks.
  write(std::string(1000000, 'V') + "\n" + std::string(255, 'a') + "\r\n" + std::string(300, 'b') +
        "\r\n" + "c" + std::string(400000, ' ') + "x\n");
  std::ostringstream console;
  const auto rc = read_run_control(dir_, console);
  ASSERT_TRUE(rc.has_value());
  // The label and names are cut at their first columns: twelve for the label and 255 for a name.
  EXPECT_EQ(rc->version_label, std::string(12, 'V'));
  EXPECT_EQ(*rc->input(), std::string(255, 'a'));
  EXPECT_EQ(*rc->report(), std::string(255, 'b'));
  // The 'x' lies past column 255, so only "c" and blanks are kept, and the trailing blanks are
  // stripped.
  EXPECT_EQ(*rc->plot(), "c");
  EXPECT_FALSE(rc->log().has_value());
  EXPECT_TRUE(console.str().empty());
}

// With no NAMES.dat in the directory, nothing is returned.
TEST_F(RunControlFile, MissingFileGivesNothing) {
  std::ostringstream console;
  EXPECT_FALSE(read_run_control(dir_, console).has_value());
}

}  // namespace
}  // namespace lumbor::engine
