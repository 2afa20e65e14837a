#include "common/report_writer.h"

#include <charconv>

#include "common/format.h"

namespace lumbor::common {
namespace {

// Room a report line takes without growing the buffer.
constexpr std::size_t kLineRoom = 256;

// Hands `count` characters to the stream's buffer, as ostream::write does but
// without its set-up for every line: a stream that has failed takes nothing
// more, and one that cannot take all of them is marked bad.
void put(std::ostream& os, const char* text, std::size_t count) {
  if (!os.good()) {
    os.setstate(std::ios::failbit);
    return;
  }
  if (std::ostream* tied = os.tie()) tied->flush();
  const auto length = static_cast<std::streamsize>(count);
  if (os.rdbuf()->sputn(text, length) != length) {
    os.setstate(std::ios::badbit);
  } else if ((os.flags() & std::ios::unitbuf) != 0) {
    os.flush();
  }
}

}  // namespace

ReportWriter::ReportWriter(std::ostream& os) : os_(&os) { line_.reserve(kLineRoom); }

ReportWriter::~ReportWriter() { write_pending(); }

void ReportWriter::hand_over() {
  put(*os_, line_.data(), line_.size());
  line_.clear();
}

void ReportWriter::write_pending() {
  if (!line_.empty()) hand_over();
}

ReportWriter& ReportWriter::real(int width, int digits, double x) {
  append_write_real(line_, width, digits, x);
  return *this;
}
ReportWriter& ReportWriter::integer(int width, long long i) {
  append_integer(line_, width, i);
  return *this;
}
ReportWriter& ReportWriter::integer_in_full(int width, long long i) {
  const std::string digits = std::to_string(i);
  if (digits.size() < static_cast<std::size_t>(width)) {
    line_.append(static_cast<std::size_t>(width) - digits.size(), ' ');
  }
  line_ += digits;
  return *this;
}
ReportWriter& ReportWriter::blanks(int count) {
  if (count > 0) line_.append(static_cast<std::size_t>(count), ' ');
  return *this;
}
ReportWriter& ReportWriter::text(std::string_view s) {
  line_ += s;
  return *this;
}
void ReportWriter::end_value_line() {
  line_ += " \n";
  hand_over();
}

ReportWriter& ReportWriter::fixed(int width, int decimals, double x) {
  append_fixed(line_, width, decimals, x);
  return *this;
}
ReportWriter& ReportWriter::exponent(int width, int decimals, double x) {
  append_exponent(line_, width, decimals, x);
  return *this;
}
ReportWriter& ReportWriter::scientific(int width, int decimals, double x) {
  append_scientific(line_, width, decimals, x);
  return *this;
}

void ReportWriter::end_line() {
  line_ += '\n';
  hand_over();
}
void ReportWriter::line(std::string_view s) {
  line_ += s;
  end_line();
}
void ReportWriter::empty_lines(int count) {
  if (count <= 0) return;
  line_.append(static_cast<std::size_t>(count), '\n');
  hand_over();
}
void ReportWriter::banner(std::string_view middle) {
  line_.append(6, ' ').append(50, '*').append(1, '\n');
  line_.append(6, ' ').append(middle).append(1, '\n');
  line_.append(6, ' ').append(50, '*').append(1, '\n');
  hand_over();
}
void ReportWriter::minor_heading(std::string_view title) {
  line_.append("     * ").append(title).append(" *\n");
  hand_over();
}

char* FreeLine::room_for_value() {
  // A value takes its blank and at most kFreeRealRoom characters; the line's
  // end takes one more.
  if (length_ + 1 + kFreeRealRoom + 1 > kRoom) {
    put(*os_, line_, length_);
    length_ = 0;
  }
  line_[length_++] = ' ';
  return line_ + length_;
}
FreeLine& FreeLine::integer(long long i) {
  char* start = room_for_value();
  length_ += static_cast<std::size_t>(std::to_chars(start, start + kFreeRealRoom, i).ptr - start);
  return *this;
}
FreeLine& FreeLine::real(double x) {
  char* start = room_for_value();
  length_ += static_cast<std::size_t>(write_free_real(start, x) - start);
  return *this;
}
void FreeLine::end() {
  line_[length_++] = '\n';
  put(*os_, line_, length_);
  length_ = 0;
}

}  // namespace lumbor::common
