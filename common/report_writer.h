#pragma once
// Line-by-line writing of the fixed-column report, the iteration log and the
// plot-data file. A line is built piece by piece in a buffer of the writer's
// own, then ended and handed to the stream whole (or, while lines are held,
// together with the lines that follow it); the streams of a run are
// themselves buffered in large blocks, so that a file is written out in few
// system calls.
//
// A writer on a stream that throws its text away (a report, log or plot data
// that nobody asked for) formats nothing: its value writers return at once,
// so that a run kept to its results record spends no time on its texts.
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "common/format.h"
#include "common/text_streams.h"

namespace lumbor::common {

class ReportWriter {
 public:
  explicit ReportWriter(std::ostream& os);
  // A line left unended is handed to the stream as it stands.
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // The value writers.
  ReportWriter& real(int width, int digits, double x);  // "write real"
  ReportWriter& integer(int width, long long i);
  // Iw where the value fits; a value too wide for the field is written in full,
  // widening only this field, where the form would print asterisks.
  ReportWriter& integer_in_full(int width, long long i);
  ReportWriter& blanks(int count) {
    if (discards_) return *this;
    // The blanks between a row's columns go in one block of a fixed size.
    if (count > 0 && static_cast<std::size_t>(count) <= kFieldRoom &&
        kRoom - length_ >= kFieldRoom) {
      std::memset(line_ + length_, ' ', kFieldRoom);
      length_ += static_cast<std::size_t>(count);
      return *this;
    }
    return blanks_apart(count);
  }
  ReportWriter& text(std::string_view s);
  void end_value_line();  // the value writers' "end line": one blank, then the line ends

  // Number forms placed on the current line.
  ReportWriter& fixed(int width, int decimals, double x);        // Fw.d
  ReportWriter& exponent(int width, int decimals, double x);     // Ew.d (0.123E+02)
  ReportWriter& scientific(int width, int decimals, double x) {  // 1PEw.d (1.230E+01)
    if (discards_) return *this;
    // A field of a report's width goes straight into the line.
    if (width >= 1 && static_cast<std::size_t>(width) <= kFieldRoom &&
        kRoom - length_ >= kFieldRoom) {
      length_ = static_cast<std::size_t>(
          write_scientific_field(line_ + length_, width, decimals, x) - line_);
      return *this;
    }
    return scientific_apart(width, decimals, x);
  }

  void end_line() {  // ends the current line as it stands
    if (discards_) return;
    if (holding_ != 0 && length_ < kRoom) {
      line_[length_++] = '\n';
      ended_ = length_;
      return;
    }
    end_line_apart();
  }
  void line(std::string_view s = "");  // a whole line
  void empty_lines(int count);
  // Three lines indented 6 blanks: 50 asterisks, the middle line given whole, 50 asterisks.
  void banner(std::string_view middle);
  // A minor heading: 5 blanks and "* TITLE *".
  void minor_heading(std::string_view title);

  // Free-format values on the current line, each after one blank, reals in
  // the shortest form that reads back to the same double (as FreeLine).
  ReportWriter& free_integer(long long i);
  ReportWriter& free_real(double x) {
    if (discards_) return *this;
    char* out = kRoom - length_ > kFreeRealRoom ? line_ + length_ : room(1 + kFreeRealRoom);
    *out++ = ' ';
    length_ = static_cast<std::size_t>(write_free_real(out, x) - line_);
    return *this;
  }

  // While one of these lives, ended lines stay in the writer's buffer and go
  // to the stream in blocks, when the buffer fills and when the last of them
  // ends (a line not yet ended then stays): for a run of lines while nothing
  // else writes to the same stream.
  class HeldLines {
   public:
    explicit HeldLines(ReportWriter& writer) : writer_(&writer) { ++writer.holding_; }
    ~HeldLines() { writer_->release(); }
    HeldLines(const HeldLines&) = delete;
    HeldLines& operator=(const HeldLines&) = delete;

   private:
    ReportWriter* writer_;
  };

  // Hands an unended line (and any held lines) to the stream, as when the
  // file is about to close.
  void write_pending();
  // Whether the text is thrown away unformatted. Tables of many numbers
  // check it once and leave out their rows.
  bool discards() const { return discards_; }
  // The stream, with everything written so far already handed to it.
  std::ostream& stream() {
    write_pending();
    return *os_;
  }

 private:
  // The line is built in a buffer of its own; a line longer than the buffer
  // is handed to the stream in parts.
  static constexpr std::size_t kRoom = 512;
  // Room for `count` (at most kRoom) more characters at the end of the line,
  // made by handing what the line holds to the stream when the buffer lacks it.
  char* room(std::size_t count);
  void add(const char* text, std::size_t count);
  void add_repeated(char c, std::size_t count);
  // A field of a number form: written in place when its width is one a line
  // buffer takes, else formed apart (which also refuses a meaningless width).
  template <class Field, class Form>
  ReportWriter& field(int width, Field write_field, Form format);
  ReportWriter& blanks_apart(int count);
  ReportWriter& scientific_apart(int width, int decimals, double x);
  // A line has ended: handed to the stream, or held.
  void line_ended();
  void end_line_apart();
  void release();
  void hand_over();

  std::ostream* os_;
  bool discards_;
  std::size_t length_ = 0;
  int holding_ = 0;        // HeldLines alive
  std::size_t ended_ = 0;  // the held lines end here
  char line_[kRoom];
};

// A free-format line: a blank first, values separated by one blank, reals in the
// shortest form that reads back to the same double.
class FreeLine {
 public:
  explicit FreeLine(std::ostream& os) : os_(&os), discards_(common::discards(os)) {}
  FreeLine(const FreeLine&) = delete;
  FreeLine& operator=(const FreeLine&) = delete;
  FreeLine& integer(long long i);
  FreeLine& real(double x);
  void end();

 private:
  static constexpr std::size_t kRoom = 256;
  // Makes room for one more value, handing a long line to the stream in parts.
  char* room_for_value();

  std::ostream* os_;
  bool discards_;  // the stream throws its text away: nothing is formatted
  char line_[kRoom];
  std::size_t length_ = 0;
};

}  // namespace lumbor::common
