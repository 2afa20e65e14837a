#pragma once
// The one free-format reader of the input data file and the working files.
//
// A read operation starts at the beginning of the next line and takes as many
// values as its fields need, across lines; values left over on the last line
// used are ignored. Values are separated by blanks, commas or tabs; r*v repeats
// v r times; an empty value (two commas) or r* leaves a field unchanged; a slash
// ends the read and leaves the remaining fields unchanged. Text fields may be
// quoted with apostrophes or quotes. Reals take E or D exponents. Windows line
// endings are accepted. A malformed value, or the end of the file inside a read,
// throws common::InputError naming the line.
#include <cstddef>
#include <initializer_list>
#include <istream>
#include <string>
#include <string_view>
#include <variant>

namespace lumbor::common {

class FreeReader {
 public:
  using Field = std::variant<int*, double*, std::string*>;

  explicit FreeReader(std::istream& in);
  // A reader of another file than the input data file names it in its errors
  // ("P-Y CURVE FILE pycurve.tmp").
  FreeReader(std::istream& in, std::string source);

  // The title record: the first `columns` characters of the next line, padded
  // with blanks to that width.
  std::string read_title(std::size_t columns = 70);

  // One read operation filling the fields in order (int, double or std::string).
  template <class... Fields>
  void read(Fields&... fields) {
    read_fields({Field(&fields)...});
  }
  void read_fields(std::initializer_list<Field> fields);

  // Number of the last line taken from the file (1 for the first line).
  int line_number() const { return line_number_; }

 private:
  // Walks the values of one read operation, line by line (free_reader.cpp).
  class Scanner;

  // Makes the next line of the file, without its line ending, the current
  // line; false at the end of the file.
  bool next_line();
  // Moves the unread rest of the text to the front of the buffer and fills the
  // room behind it from the stream.
  void refill();
  // The error for the end of the file where more data are expected.
  [[noreturn]] void throw_end_of_file() const;

  std::istream& in_;
  std::string source_;  // empty for the input data file
  // The text taken from the stream in large blocks, rather than a character at
  // a time: the current line is a view into it, valid until the next line is
  // taken. The buffer keeps its room from read to read.
  std::string buffer_;
  std::size_t next_ = 0;         // start of the next line in the buffer
  bool stream_exhausted_ = false;
  std::string_view line_;
  // The delimited text being taken from the lines, kept with its room.
  std::string text_;
  int line_number_ = 0;
};

}  // namespace lumbor::common
