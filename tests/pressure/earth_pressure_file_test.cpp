// The earth-pressure working file: written in E12.5 and read back with the
// rounding of its printed values, the widths of the wall, and bad files.
#include "pressure/earth_pressure_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/errors.h"

namespace lumbor::pressure {
namespace {

class WorkingFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory of its own, made by mkdtemp: no other test, process or
    // build tree can share it, and the name of a parameterised case (which holds
    // a slash) cannot leave a parent directory behind.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lumbor-ep-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    path = dir / "ep.tmp";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir, path;
};

TEST_F(WorkingFile, RoundTripKeepsFiveDigits) {
  common::PressureProfile p;
  p.records.resize(2);
  for (int c = 1; c <= 12; ++c) p.records[1].column(c) = 1.0 / 3.0 * static_cast<double>(c);
  p.records[1].earth = -2.0e-13;
  write_earth_pressure_file(path, p);
  std::ifstream in(path);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, " 2");
  // Each value a blank and E12.5: 13 characters.
  std::string zeros;
  for (int c = 0; c < 12; ++c) zeros += "  0.00000E+00";
  EXPECT_EQ(second, zeros);
  std::string third;
  std::getline(in, third);
  EXPECT_EQ(third.substr(0, 39), "  0.33333E+00  0.66667E+00  0.10000E+01");
  EXPECT_EQ(third.substr(78, 13), " -0.20000E-12");
  const common::PressureProfile back = read_earth_pressure_file(path);
  ASSERT_EQ(back.records.size(), 2u);
  EXPECT_DOUBLE_EQ(back.records[1].depth, 0.33333);
  EXPECT_DOUBLE_EQ(back.records[1].total, 4.0);
  EXPECT_DOUBLE_EQ(back.records[1].earth, -0.2e-12);
}

TEST_F(WorkingFile, WidthsSwitchBelowTheExcavation) {
  common::PressureProfile p;
  for (double z : {0.0, 60.0, 60.5, 90.0}) {
    common::PressureRecord r;
    r.depth = z;
    r.net = 99;  // replaced by the total times the width
    r.net_without_surcharge = 1;
    r.total = 2;
    p.records.push_back(r);
  }
  apply_widths(p, 12, 3, 60);
  EXPECT_EQ(p.records[1].net_without_surcharge, 12.0);  // at the excavation depth: still WA
  EXPECT_EQ(p.records[1].net, 24.0);
  EXPECT_EQ(p.records[2].net_without_surcharge, 3.0);
  EXPECT_EQ(p.records[3].net, 6.0);
  to_load_per_increment(p, 6);
  EXPECT_EQ(p.records[3].net, 36.0);
}

// A pressure read back times the width, or its load times the increment
// length, beyond the largest real: refused, naming the record.
TEST_F(WorkingFile, ProductsBeyondTheLargestRealAreRefused) {
  const auto profile = [](double column5, double column12) {
    common::PressureProfile p;
    for (double z : {0.0, 12.0}) {
      common::PressureRecord r;
      r.depth = z;
      r.passive = z > 0.0 ? column5 : 1.0;
      r.total = z > 0.0 ? column12 : 1.0;
      p.records.push_back(r);
    }
    return p;
  };
  struct Case {
    double column5, column12, WA, HINC;
    const char* message;
  };
  const Case cases[] = {
      {1.0e308, 1.0, 12.0, 6.0,
       "ERROR -- EARTH PRESSURE OF RECORD 2 OF THE EARTH-PRESSURE FILE TIMES THE WIDTH IS TOO "
       "LARGE"},
      {1.0, 1.0e307, 1.0, 100.0,
       "ERROR -- EARTH PRESSURE OF RECORD 2 OF THE EARTH-PRESSURE FILE TIMES THE INCREMENT "
       "LENGTH IS TOO LARGE"},
  };
  for (const Case& c : cases) {
    common::PressureProfile p = profile(c.column5, c.column12);
    try {
      apply_widths(p, c.WA, c.WA, 60.0);
      to_load_per_increment(p, c.HINC);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const common::InputError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

struct BadFileCase {
  const char* name;
  const char* text;
  const char* message;
};

class BadFile : public WorkingFile, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFile, IsAnInputErrorNamingTheFile) {
  std::ofstream(path) << GetParam().text;
  try {
    read_earth_pressure_file(path);
    FAIL() << "no error";
  } catch (const common::InputError& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.rfind("ERROR -- EARTH-PRESSURE FILE " + path.string(), 0), 0u) << what;
    EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFile,
    ::testing::Values(BadFileCase{"NegativeCount", " -1\n", "RECORD COUNT -1 OUT OF RANGE"},
                      BadFileCase{"HugeCount", " 999999999\n",
                                  "RECORD COUNT 999999999 OUT OF RANGE"},
                      // The count promises two records and the file holds one.
                      BadFileCase{"ShortFile", " 2\n 1 2 3 4 5 6 7 8 9 10 11 12\n", "LINE"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// A NaN or an infinity printed into a record (the forms the number writers
// give them) is refused, naming the value, the line and the file.
TEST_F(WorkingFile, NonFiniteValuesAreRefused) {
  for (const char* value : {"Infinity", "-Inf", "NaN"}) {
    std::ofstream(path) << " 1\n 0 1 2 3 4 5 6 7 8 9 10 " << value << "\n";
    try {
      read_earth_pressure_file(path);
      ADD_FAILURE() << value << " accepted";
    } catch (const common::InputError& e) {
      EXPECT_EQ(std::string(e.what()), "ERROR -- INVALID REAL '" + std::string(value) +
                                           "' AT LINE 2 OF THE EARTH-PRESSURE FILE " +
                                           path.string());
    }
  }
}

TEST_F(WorkingFile, MissingFile) {
  EXPECT_THROW(read_earth_pressure_file(dir / "none.tmp"), common::InputError);
}

}  // namespace
}  // namespace lumbor::pressure
