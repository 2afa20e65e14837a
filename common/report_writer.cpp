/*
 * Builds report lines in the writer's own buffer and hands them to the stream's buffer through
 * put, without ostream::write's set-up for every line. Value writers format into the buffer
 * through field, or form a string apart and copy it in with add. Each ended line passes through
 * line_ended: it is handed over at once, or, while HeldLines raise holding_, ended_ records where
 * the held lines stop and release later writes up to that point. room and add hand over whatever
 * the buffer holds when it lacks space, so a long line reaches the stream in parts but in order.
 * FreeLine keeps a smaller buffer of its own and writes each line when it ends.
 */
#include "common/report_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "common/format.h"

namespace lumbor::common {
namespace {

// Hands `count` characters to the stream's buffer, as ostream::write does but
// without its set-up for every line: a stream that has failed takes nothing
// more, and one that cannot take all of them is marked bad.
void put(std::ostream& os, const char* text, std::size_t count) {
  // A stream already failed or at end of file takes nothing more; failbit makes the lost text
  // visible to a later check.
  if (!os.good()) {
    os.setstate(std::ios::failbit);
    return;
  }
  // As a sentry would, the tied stream is flushed first, so that text written to it earlier comes
  // out before this text.
  if (std::ostream* tied = os.tie()) tied->flush();
  const auto length = static_cast<std::streamsize>(count);
  // A short sputn means the buffer could not take every character; badbit marks it, and the rest
  // is not retried.
  if (os.rdbuf()->sputn(text, length) != length) {
    os.setstate(std::ios::badbit);
  } else if ((os.flags() & std::ios::unitbuf) != 0) {
    os.flush();
  }
}

}  // namespace

// discards_ is fixed at construction for the writer's whole life.
ReportWriter::ReportWriter(std::ostream& os) : os_(&os), discards_(common::discards(os)) {}

ReportWriter::~ReportWriter() { write_pending(); }

// Writes everything the buffer holds, held lines and an unended tail alike, so ended_ resets
// together with length_.
void ReportWriter::hand_over() {
  put(*os_, line_, length_);
  length_ = 0;
  ended_ = 0;
}

void ReportWriter::line_ended() {
  if (holding_ == 0) {
    hand_over();
  } else {
    ended_ = length_;
  }
}

void ReportWriter::release() {
  // Only the last HeldLines to end writes. With no line ended since holding began, the buffer is
  // left as it is.
  if (--holding_ > 0 || ended_ == 0) return;
  put(*os_, line_, ended_);
  // What follows the held lines is a line not yet ended.
  std::memmove(line_, line_ + ended_, length_ - ended_);
  length_ -= ended_;
  ended_ = 0;
}

void ReportWriter::write_pending() {
  if (length_ != 0) hand_over();
}

char* ReportWriter::room(std::size_t count) {
  // Everything already in the buffer, held lines included, goes out before the new characters, so
  // order is kept, though an unended line is then split between two writes.
  if (kRoom - length_ < count) hand_over();
  return line_ + length_;
}

void ReportWriter::add(const char* text, std::size_t count) {
  // Example: with 500 of 512 characters used and 30 to add, 12 fill the buffer, it is handed over,
  // and the other 18 start it anew.
  while (count > kRoom - length_) {
    const std::size_t part = kRoom - length_;
    std::memcpy(line_ + length_, text, part);
    length_ = kRoom;
    hand_over();
    text += part;
    count -= part;
  }
  std::memcpy(line_ + length_, text, count);
  length_ += count;
}

void ReportWriter::add_repeated(char c, std::size_t count) {
  while (count > kRoom - length_) {
    const std::size_t part = kRoom - length_;
    std::memset(line_ + length_, c, part);
    length_ = kRoom;
    hand_over();
    count -= part;
  }
  std::memset(line_ + length_, c, count);
  length_ += count;
}

template <class Field, class Form>
ReportWriter& ReportWriter::field(int width, Field write_field, Form format) {
  if (discards_) return *this;
  // The field writer returns the end of what it wrote, which becomes the new length.
  if (width >= 1 && static_cast<std::size_t>(width) <= kRoom / 2) {
    char* out = room(std::max(static_cast<std::size_t>(width), kFieldRoom));
    length_ = static_cast<std::size_t>(write_field(out) - line_);
  } else {
    const std::string formed = format();
    add(formed.data(), formed.size());
  }
  return *this;
}

ReportWriter& ReportWriter::real(int width, int digits, double x) {
  return field(
      width, [&](char* out) { return write_real_field(out, width, digits, x); },
      [&] { return format_write_real(width, digits, x); });
}
ReportWriter& ReportWriter::integer(int width, long long i) {
  return field(
      width, [&](char* out) { return write_integer_field(out, width, i); },
      [&] { return format_integer(width, i); });
}
ReportWriter& ReportWriter::integer_in_full(int width, long long i) {
  if (discards_) return *this;
  char digits[24];
  // 24 characters hold any long long, its 19 digits and sign included.
  const auto length =
      static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, i).ptr - digits);
  // Example: width 5 and 42 give three blanks and 42; width 5 and 1234567 give the seven digits
  // with no blank.
  if (length < static_cast<std::size_t>(width)) {
    add_repeated(' ', static_cast<std::size_t>(width) - length);
  }
  add(digits, length);
  return *this;
}
ReportWriter& ReportWriter::blanks_apart(int count) {
  if (count > 0) add_repeated(' ', static_cast<std::size_t>(count));
  return *this;
}
ReportWriter& ReportWriter::text(std::string_view s) {
  if (discards_) return *this;
  add(s.data(), s.size());
  return *this;
}
void ReportWriter::end_value_line() {
  if (discards_) return;
  add(" \n", 2);
  line_ended();
}

ReportWriter& ReportWriter::fixed(int width, int decimals, double x) {
  return field(
      width, [&](char* out) { return write_fixed_field(out, width, decimals, x); },
      [&] { return format_fixed(width, decimals, x); });
}
ReportWriter& ReportWriter::exponent(int width, int decimals, double x) {
  return field(
      width, [&](char* out) { return write_exponent_field(out, width, decimals, x); },
      [&] { return format_exponent(width, decimals, x); });
}
ReportWriter& ReportWriter::scientific_apart(int width, int decimals, double x) {
  return field(
      width, [&](char* out) { return write_scientific_field(out, width, decimals, x); },
      [&] { return format_scientific(width, decimals, x); });
}

void ReportWriter::end_line_apart() {
  *room(1) = '\n';
  ++length_;
  line_ended();
}
void ReportWriter::line(std::string_view s) {
  if (discards_) return;
  add(s.data(), s.size());
  end_line();
}
void ReportWriter::empty_lines(int count) {
  if (count <= 0 || discards_) return;
  // The empty lines go in as one block and end as one line, held or handed over together.
  add_repeated('\n', static_cast<std::size_t>(count));
  line_ended();
}
void ReportWriter::banner(std::string_view middle) {
  if (discards_) return;
  // The three lines end together, so under HeldLines they are held as one.
  for (const bool stars : {true, false, true}) {
    add_repeated(' ', 6);
    if (stars) {
      add_repeated('*', 50);
    } else {
      add(middle.data(), middle.size());
    }
    add_repeated('\n', 1);
  }
  line_ended();
}
void ReportWriter::minor_heading(std::string_view title) {
  if (discards_) return;
  add("     * ", 7);
  add(title.data(), title.size());
  add(" *\n", 3);
  line_ended();
}

ReportWriter& ReportWriter::free_integer(long long i) {
  if (discards_) return *this;
  char* out = room(1 + kFreeRealRoom);
  *out++ = ' ';
  length_ = static_cast<std::size_t>(std::to_chars(out, out + kFreeRealRoom, i).ptr - line_);
  return *this;
}

char* FreeLine::room_for_value() {
  // A value takes its blank and at most kFreeRealRoom characters; the line's
  // end takes one more.
  if (length_ + 1 + kFreeRealRoom + 1 > kRoom) {
    // The line so far goes out without its end, so a long free line reaches the stream in parts
    // but stays one line.
    put(*os_, line_, length_);
    length_ = 0;
  }
  line_[length_++] = ' ';
  return line_ + length_;
}
FreeLine& FreeLine::integer(long long i) {
  if (discards_) return *this;
  char* start = room_for_value();
  length_ += static_cast<std::size_t>(std::to_chars(start, start + kFreeRealRoom, i).ptr - start);
  return *this;
}
FreeLine& FreeLine::real(double x) {
  if (discards_) return *this;
  char* start = room_for_value();
  length_ += static_cast<std::size_t>(write_free_real(start, x) - start);
  return *this;
}
void FreeLine::end() {
  if (discards_) return;
  // room_for_value always leaves one character free for this newline, and a line with no values
  // has length 0, so the write needs no check.
  line_[length_++] = '\n';
  put(*os_, line_, length_);
  length_ = 0;
}

}  // namespace lumbor::common
