// The working-file channel: what is written comes back through the free-format
// reader with the rounding of its printed form, and a file that cannot be
// created, written, opened again or read back whole ends the run with an
// input error that names it.
#include "common/working_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/errors.h"

namespace lumbor::common {
namespace {

namespace fs = std::filesystem;

class WorkingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory of its own: two test runs at once never share it.
    std::string pattern = (fs::temp_directory_path() / "lumbor-working-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string text_of(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST_F(WorkingFileTest, WrittenFormsReadBackWithTheirPrintedRounding) {
  const fs::path file = dir_ / "py.tmp";
  WorkingFileWriter out(file, kPyCurveFile);
  out.integer(2).end_line();
  out.real(121.0).integer(34).end_line();
  // I5, 1X, 1PE10.3, 1X, 1PE10.3: a point line of a generated curve.
  out.fixed_integer(5, 1).blanks(1).scientific(10, 3, -1234.5678).blanks(1).scientific(10, 3, 0.0);
  out.end_line();
  // 1X, E12.5 twice: the start of an earth-pressure record.
  out.blanks(1).exponent(12, 5, 2.5).blanks(1).exponent(12, 5, -0.000123456).end_line();
  out.real(1.0 / 3.0).real(1e-10).end_line();
  out.close();

  EXPECT_EQ(text_of(file),
            " 2\n"
            " 121 34\n"
            "    1 -1.235E+03  0.000E+00\n"
            "  0.25000E+01 -0.12346E-03\n"
            " 0.3333333333333333 1E-10\n");

  WorkingFileReader in(file, kPyCurveFile);
  int count = 0, points = 0, number = 0;
  double depth = 0.0, p = 1.0, y = 1.0, first = 0.0, second = 0.0, third = 0.0, tiny = 0.0;
  in.read(count);
  in.read(depth, points);
  in.read(number, p, y);
  in.read(first, second);
  in.read(third, tiny);
  in.close();
  EXPECT_EQ(count, 2);
  EXPECT_EQ(depth, 121.0);
  EXPECT_EQ(points, 34);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(p, -1235.0);  // four significant digits survive
  EXPECT_EQ(y, 0.0);
  EXPECT_EQ(first, 2.5);
  EXPECT_EQ(second, -0.00012346);
  EXPECT_EQ(third, 1.0 / 3.0);  // the free form loses nothing
  EXPECT_EQ(tiny, 1e-10);
}

TEST_F(WorkingFileTest, WritingAgainReplacesTheFormerContents) {
  const fs::path file = dir_ / "ep.tmp";
  {
    WorkingFileWriter out(file, kEarthPressureFile);
    out.integer(1).end_line();
    out.integer(2).end_line();
    out.close();
  }
  WorkingFileWriter out(file, kEarthPressureFile);
  out.integer(7).end_line();
  out.close();
  EXPECT_EQ(text_of(file), " 7\n");
}

struct FaultCase {
  const char* name;
  std::function<void(const fs::path& dir)> act;
  std::function<std::string(const fs::path& dir)> message;
};

class WorkingFileFault : public WorkingFileTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(WorkingFileFault, EndsTheRunNamingTheFile) {
  try {
    GetParam().act(dir_);
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.what(), GetParam().message(dir_));
  }
}

void write_text(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

const FaultCase kFaults[] = {
    {"DirectoryMissing",
     [](const fs::path& dir) { WorkingFileWriter out(dir / "gone" / "py.tmp", kPyCurveFile); },
     [](const fs::path& dir) {
       return "ERROR -- P-Y CURVE FILE " + (dir / "gone" / "py.tmp").string() +
              " CANNOT BE CREATED";
     }},
    {"NotThereToReadBack",
     [](const fs::path& dir) { WorkingFileReader in(dir / "ep.tmp", kEarthPressureFile); },
     [](const fs::path& dir) {
       return "ERROR -- EARTH-PRESSURE FILE " + (dir / "ep.tmp").string() +
              " CANNOT BE OPENED FOR READING";
     }},
    {"EndsEarlyOnReadBack",
     [](const fs::path& dir) {
       // The count promises three records; two were written.
       write_text(dir / "py.tmp", " 3\n 1.5 2\n 2.5 2\n");
       WorkingFileReader in(dir / "py.tmp", kPyCurveFile);
       int count = 0;
       in.read(count);
       for (int i = 0; i < count; ++i) {
         double x = 0.0;
         int n = 0;
         in.read(x, n);
       }
     },
     [](const fs::path& dir) {
       return "ERROR -- P-Y CURVE FILE " + (dir / "py.tmp").string() +
              " ENDS AT LINE 3, MORE DATA EXPECTED";
     }},
    {"RecordCutShort",
     [](const fs::path& dir) {
       // Twelve values are read; the record ends after eleven.
       write_text(dir / "ep.tmp", " 1\n 1 2 3 4 5 6 7 8 9 10 11\n");
       WorkingFileReader in(dir / "ep.tmp", kEarthPressureFile);
       int count = 0;
       in.read(count);
       double c[12];
       in.read(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11]);
     },
     [](const fs::path& dir) {
       return "ERROR -- EARTH-PRESSURE FILE " + (dir / "ep.tmp").string() +
              " ENDS AT LINE 2, MORE DATA EXPECTED";
     }},
    {"DamagedValue",
     [](const fs::path& dir) {
       write_text(dir / "py.tmp", " 1\n 1.5 **********\n");
       WorkingFileReader in(dir / "py.tmp", kPyCurveFile);
       int count = 0;
       double x = 0.0, p = 0.0;
       in.read(count);
       in.read(x, p);
     },
     [](const fs::path& dir) {
       return "ERROR -- INVALID REAL '**********' AT LINE 2 OF THE P-Y CURVE FILE " +
              (dir / "py.tmp").string();
     }},
};

INSTANTIATE_TEST_SUITE_P(Faults, WorkingFileFault, ::testing::ValuesIn(kFaults),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// A run held in memory keeps its working files in a store: the same lines as
// on disk, read back through the same reader, with the same errors.
TEST_F(WorkingFileTest, StoreHoldsWhatTheFileWouldHold) {
  const auto write = [](const WorkingFilePlace& place) {
    WorkingFileWriter out(place, kPyCurveFile);
    out.integer(1).end_line();
    out.fixed_integer(5, 1).blanks(1).scientific(10, 3, -1234.5678).real(1.0 / 3.0).end_line();
    out.close();
  };
  WorkingFileStore store;
  // A text left there from an earlier problem is replaced whole.
  store.put("py.tmp", " 9\n 9 9 9\n 9 9 9\n");
  write(dir_ / "py.tmp");
  write(WorkingFilePlace("py.tmp", &store));
  ASSERT_NE(store.find("py.tmp"), nullptr);
  EXPECT_EQ(*store.find("py.tmp"), text_of(dir_ / "py.tmp"));
  EXPECT_FALSE(fs::exists("py.tmp"));

  WorkingFileReader in(WorkingFilePlace("py.tmp", &store), kPyCurveFile);
  int count = 0, number = 0;
  double p = 0.0, third = 0.0;
  in.read(count);
  in.read(number, p, third);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(p, -1235.0);
  EXPECT_EQ(third, 1.0 / 3.0);
  // Past its end the text ends as a file does.
  try {
    in.read(count);
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(), "ERROR -- P-Y CURVE FILE py.tmp ENDS AT LINE 2, MORE DATA EXPECTED");
  }
}

TEST(WorkingFileStoreFault, ATextNeverWrittenCannotBeOpened) {
  WorkingFileStore store;
  store.put("py.tmp", " 0\n");
  try {
    WorkingFileReader in(WorkingFilePlace("pressure.tmp", &store), kEarthPressureFile);
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(), "ERROR -- EARTH-PRESSURE FILE pressure.tmp CANNOT BE OPENED FOR READING");
  }
}

// A device that takes no data: the write that reaches it fails.
TEST(WorkingFileDiskFull, WriteThatCannotBeStoredIsAnError) {
  const fs::path full = "/dev/full";
  if (!fs::exists(full)) GTEST_SKIP() << "no /dev/full here";
  try {
    WorkingFileWriter out(full, kEarthPressureFile);
    for (int i = 0; i < 100; ++i) out.real(1.0 / 3.0).end_line();
    out.close();
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()), "ERROR -- EARTH-PRESSURE FILE /dev/full CANNOT BE WRITTEN");
  }
}

}  // namespace
}  // namespace lumbor::common
