#pragma once
// What each fuzz target does with one input, shared by the libFuzzer entry
// points (fuzz/*_fuzzer.cpp) and by the regression test that replays the
// committed corpus and every finding through the same code (tests/fuzz/).
//
// Each function returns an empty string when the input was handled soundly
// (read, or refused with a clear input error), and otherwise says what went
// wrong. Crashes, sanitizer reports, leaks, hangs and exceptions of an
// unexpected kind are what the fuzzer itself catches.
#include <filesystem>
#include <string>
#include <string_view>

namespace lumbor::fuzz {

// The free-format reader on arbitrary bytes. The first byte gives the number
// of fields of one read operation (its value modulo 16, plus 1), the bytes
// after it their kinds (value modulo 3: integer, real, text), and the high bit
// of the first byte asks for a title record first; the rest is the file. The
// reads are repeated until the file refuses one. Every real read must be
// finite and every message printable.
std::string free_reader_input(std::string_view data);

// A private working directory with a NAMES.dat naming job.dat, job.out,
// job.plt, job.log, py.tmp and ep.tmp; removed with the object.
class WorkDirectory {
 public:
  WorkDirectory();
  ~WorkDirectory();
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, std::string_view contents) const;
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The whole run with `data` as its input data file. A run that ends without
// a stop must close its report with "END OF ANALYSIS"; a run that finishes
// must show no NaN or infinity in its report, plot data or iteration log
// (unless the input itself holds such words in a title or a name).
std::string whole_run_input(const WorkDirectory& directory, std::string_view data);

// The read-back of a p-y curve file with arbitrary contents, for a wall of 60
// increments of 6 in. The first byte sets the problem: its low six bits give
// the number of user curves at the head of the file, its high bit asks for
// retained-soil springs (KEP = 4); the rest is the file. What is read back
// must be fit for the solution: curves on the station arrays, at most the
// points a curve holds, finite values, deflections that do not decrease, and
// finite segment values at and between its points.
std::string py_curve_file_input(const WorkDirectory& directory, std::string_view data);

// The read-back of an earth-pressure file with arbitrary contents, for the
// same wall (widths 12 in, excavation at 15 ft): the widths applied, the active
// earth pressure table printed, the loads per increment put on the stations.
// Every load must be finite and nothing printed may be a NaN or an infinity.
std::string earth_pressure_file_input(const WorkDirectory& directory, std::string_view data);

// Words that a value printed from a NaN or an infinity leaves in a file; the
// first found, or empty.
std::string non_finite_word(std::string_view text);

}  // namespace lumbor::fuzz
