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
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "common/read_trace.h"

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
  // A read of numbers alone, as the records of curve points and most control
  // records are, first tries them written one after another on the first line
  // and separated by blanks, each taken in one pass without the general rules:
  // where the buffer holds the whole line, straight from the buffer, the line
  // ending where its values do.
  template <class... Fields>
  void read(Fields&... fields) {
    const int first_line = line_number_ + 1;
    read_untraced(fields...);
    if (trace_ != nullptr) [[unlikely]] trace_read(first_line, {Field(&fields)...});
  }
  void read_fields(std::initializer_list<Field> fields);

  // Hands every later read operation's fields and lines to `trace` (none when
  // null). The trace must outlive the reads.
  void trace_into(ReadTrace* trace) { trace_ = trace; }

  // Number of the last line taken from the file (1 for the first line).
  int line_number() const { return line_number_; }

 private:
  template <class... Fields>
  void read_untraced(Fields&... fields) {
    if constexpr (sizeof...(Fields) > 0 && (kNumberField<Fields> && ...)) {
      if (next_ < whole_lines_end_) {
        const char* cursor = buffer_.get() + next_;
        const char* const end = buffer_.get() + whole_lines_end_;
        if (take_plain_numbers(cursor, end, fields...) && end_line_at(cursor)) return;
      }
      take_line();
      const char* cursor = line_.data();
      const char* const end = cursor + line_.size();
      if (take_plain_numbers(cursor, end, fields...)) return;
      read_by_rules({Field(&fields)...});
    } else {
      read_fields_untraced({Field(&fields)...});
    }
  }
  void read_fields_untraced(std::initializer_list<Field> fields);
  // Adds the fields of the read operation that began on `first_line` to the trace.
  void trace_read(int first_line, std::initializer_list<Field> fields);

  // Walks the values of one read operation, line by line (free_reader.cpp).
  class Scanner;

  template <class T>
  static constexpr bool kNumberField = std::is_same_v<T, int> || std::is_same_v<T, double>;

  // Takes the first line of a read operation; the end of the file is an error.
  void take_line() {
    if (!next_line()) throw_end_of_file();
  }
  // The value that follows `cursor` after blanks, when it is a number of the
  // field's type ending at a blank or the end of the line (`end`, a line feed
  // or a carriage return): stores it, moves `cursor` past it and returns
  // true. Anything else (the line used up, a comma, a repeat, a slash, text, a
  // malformed value) returns false and leaves the field as it was.
  static bool take_plain(const char*& cursor, const char* end, int& out);
  static bool take_plain(const char*& cursor, const char* end, double& out);
  // Reals alone, the most common read, are taken in one call.
  static bool take_plain_reals(const char*& cursor, const char* end, double* const* targets,
                               std::size_t count);
  template <class... Fields>
  static bool take_plain_numbers(const char*& cursor, const char* end, Fields&... fields) {
    if constexpr ((std::is_same_v<Fields, double> && ...)) {
      double* const targets[] = {&fields...};
      return take_plain_reals(cursor, end, targets, sizeof...(Fields));
    } else {
      return (take_plain(cursor, end, fields) && ...);
    }
  }
  // The same for fields known only as a list.
  static bool take_plain_fields(const char*& cursor, const char* end,
                                std::initializer_list<Field> fields);
  // After a read taken straight from the buffer: makes the line that holds
  // `cursor` the current line and the next one the next to take; false when
  // its line feed is not among the whole lines of the buffer.
  bool end_line_at(const char* cursor) {
    if (*cursor != '\n') return end_line_after(cursor);
    const char* const start = buffer_.get() + next_;
    line_ = std::string_view(start, static_cast<std::size_t>(cursor - start));
    next_ += line_.size() + 1;
    ++line_number_;
    return true;
  }
  bool end_line_after(const char* cursor);
  // The read operation under the general rules, from the start of the line
  // taken by take_line(). A quick attempt before it fills only fields that
  // these rules fill with the same values.
  void read_by_rules(std::initializer_list<Field> fields);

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
  // taken. The buffer keeps its room from read to read; room that the stream
  // has not filled is never cleared.
  std::unique_ptr<char[]> buffer_;
  std::size_t room_ = 0;    // size of the buffer
  std::size_t filled_ = 0;  // characters taken from the stream and not yet dropped
  std::size_t next_ = 0;         // start of the next line in the buffer
  bool stream_exhausted_ = false;
  // Position of the first carriage return in the buffer at or after the last
  // search for one (the buffer's size when there is none), so that a file
  // with line feeds alone is searched for them once per block, not per line.
  std::size_t carriage_return_ = 0;
  bool carriage_return_known_ = false;
  // End of the lines from the start of the buffer that are whole (their line
  // feed read) and hold no carriage return: the lines a read of numbers may
  // take straight from the buffer.
  std::size_t whole_lines_end_ = 0;
  std::string_view line_;
  // The delimited text being taken from the lines, kept with its room.
  std::string text_;
  int line_number_ = 0;
  ReadTrace* trace_ = nullptr;
};

}  // namespace lumbor::common
