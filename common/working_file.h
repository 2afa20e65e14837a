#pragma once
// The one channel of the working files (the p-y curve file and the
// earth-pressure file): a working file is written line by line through the
// number forms, closed, then opened again and read back through the
// free-format reader. The printed values, with their rounding, are what the
// analysis goes on with.
//
// Every write and every read is checked: a file that cannot be created,
// written, closed or opened again, or that ends before its reader has what it
// needs, ends the run as an input error naming the file.
//
// A run held in memory keeps its working files in a store of named texts
// instead of on disk: written through the same number forms and read back
// through the same reader, so its analysis goes on with the same values.
#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/free_reader.h"
#include "common/text_streams.h"

namespace lumbor::common {

// The working files, as their errors name them.
inline constexpr std::string_view kPyCurveFile = "P-Y CURVE FILE";
inline constexpr std::string_view kEarthPressureFile = "EARTH-PRESSURE FILE";

// The working files of one run held in memory: each the text last written
// under its name. A run has two at most.
class WorkingFileStore {
 public:
  void put(const std::string& name, std::string text);
  // The text written under `name`; nothing when none was.
  const std::string* find(const std::string& name) const;

 private:
  std::vector<std::pair<std::string, std::string>> texts_;
};

// Where a working file lies: at `path` on disk, or, with a store, in the store
// under the path's text.
struct WorkingFilePlace {
  WorkingFilePlace(std::filesystem::path on_disk) : path(std::move(on_disk)) {}
  WorkingFilePlace(std::filesystem::path name, WorkingFileStore* in_memory)
      : path(std::move(name)), store(in_memory) {}

  std::filesystem::path path;
  WorkingFileStore* store = nullptr;
};

class WorkingFileWriter {
 public:
  // Creates the file, or empties it when it exists. `role` names the file in
  // errors, followed by its path. A file in a store takes its text when it closes.
  WorkingFileWriter(const WorkingFilePlace& place, std::string_view role);
  // A writer left without close() (an error ended the run) closes its file
  // without further checks.
  ~WorkingFileWriter() = default;
  WorkingFileWriter(const WorkingFileWriter&) = delete;
  WorkingFileWriter& operator=(const WorkingFileWriter&) = delete;

  // Free-format values: each one blank and the value; reals in the shortest
  // form that reads back to the same double.
  WorkingFileWriter& integer(long long value);
  WorkingFileWriter& real(double value);
  // Fixed columns.
  WorkingFileWriter& blanks(int count);
  WorkingFileWriter& fixed_integer(int width, long long value);          // Iw
  WorkingFileWriter& exponent(int width, int decimals, double value);    // Ew.d: 0.123E+02
  WorkingFileWriter& scientific(int width, int decimals, double value);  // 1PEw.d: 1.230E+01
  // Writes the line built so far.
  void end_line();
  // Closes the file; a failed close (the disk full at the last flush) is an
  // error like a failed write.
  void close();

  const std::string& name() const { return name_; }

 private:
  [[noreturn]] void fail(std::string_view what) const;

  std::string name_;  // role and path, as errors show them
  std::ofstream out_;
  std::string line_;
  WorkingFileStore* store_ = nullptr;
  std::string key_;   // the name in the store
  std::string text_;  // what is written to the store, until it closes
};

class WorkingFileReader {
 public:
  // Opens the file written before; a file that cannot be opened (or that the
  // store does not hold) is an error.
  WorkingFileReader(const WorkingFilePlace& place, std::string_view role);
  WorkingFileReader(const WorkingFileReader&) = delete;
  WorkingFileReader& operator=(const WorkingFileReader&) = delete;

  // One free-format read operation, as FreeReader::read; a malformed value or
  // the end of the file names the file and the line.
  template <class... Fields>
  void read(Fields&... fields) {
    reader_->read(fields...);
  }
  int line_number() const { return reader_->line_number(); }
  void close() { in_.close(); }

  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::ifstream in_;
  // A file of a store is read in place.
  std::optional<TextViewBuffer> text_;
  std::istream text_in_{nullptr};
  std::optional<FreeReader> reader_;
};

}  // namespace lumbor::common
