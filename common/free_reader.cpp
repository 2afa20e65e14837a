#include "common/free_reader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/errors.h"

namespace lumbor::common {

namespace {

// Longest piece of a bad value quoted in an error message.
constexpr std::size_t kShownLength = 40;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// A value written without delimiters ends at a blank, a comma or a slash.
bool ends_value(char c) { return is_blank(c) || c == ',' || c == '/'; }

[[noreturn]] void throw_invalid(const char* what, std::string_view token, int line,
                                const std::string& source) {
  std::string shown(token.substr(0, kShownLength));
  if (token.size() > kShownLength) shown += "...";
  // A binary file taken for input must not put control bytes into the report
  // or onto the console.
  for (char& c : shown) {
    if (c < ' ' || c > '~') c = '?';
  }
  throw InputError("ERROR -- INVALID " + std::string(what) + " '" + shown + "' AT LINE " +
                   std::to_string(line) + (source.empty() ? "" : " OF THE " + source));
}

// An integer value: an optional sign and digits, within 32 bits.
bool parse_integer(std::string_view s, int& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return false;
  const std::int64_t limit = negative ? -std::int64_t{INT_MIN} : INT_MAX;
  std::int64_t value = 0;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return false;
    value = value * 10 + (s[i] - '0');
    if (value > limit) return false;
  }
  out = static_cast<int>(negative ? -value : value);
  return true;
}

// Powers of ten that are exact doubles.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case of a real, read without building a copy for the general
// conversion: at most 19 digits, an optional exponent of up to
// four digits, the digits an exact integer and the power of ten an exact
// double. Then one multiplication or division rounds once, to the nearest
// double, as the general conversion does. False hands the value on to it,
// also for every text that is not a well-formed real.
bool parse_plain_real(std::string_view s, double& out) {
  const char* p = s.data();
  const char* const end = p + s.size();
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // Up to 19 digits, leading zeros among them, fit in 64 bits.
  std::uint64_t digits = 0;
  const char* const integer_start = p;
  for (; p != end && is_digit(*p); ++p) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  auto count = p - integer_start;
  int scale = 0;  // the power of ten of the last digit
  if (p != end && *p == '.') {
    const char* const fraction_start = ++p;
    for (; p != end && is_digit(*p); ++p) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    scale = -static_cast<int>(p - fraction_start);
    count += p - fraction_start;
  }
  if (count == 0 || count > 19) return false;
  if (p != end) {
    if (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd') ++p;
    bool exponent_negative = false;
    if (p != end && (*p == '+' || *p == '-')) exponent_negative = *p++ == '-';
    const char* const exponent_start = p;
    // Four digits at most: a longer exponent stops here, unread, and goes on
    // to the general conversion, before its digits could overflow.
    int exponent = 0;
    for (; p != end && is_digit(*p) && p - exponent_start < 5; ++p) {
      exponent = exponent * 10 + (*p - '0');
    }
    if (p != end || p == exponent_start || p - exponent_start > 4) return false;
    scale += exponent_negative ? -exponent : exponent;
  }
  double value = 0.0;
  if (digits != 0) {
    if (digits > (std::uint64_t{1} << 53) || scale < -22 || scale > 22) return false;
    const auto exact = static_cast<double>(digits);
    value = scale < 0 ? exact / kExactPowersOfTen[-scale] : exact * kExactPowersOfTen[scale];
  }
  out = negative ? -value : value;
  return true;
}

// A real value in the forms of the input file: an optional sign, digits with
// an optional decimal point (at least one digit), and an optional exponent
// introduced by E, e, D or d. The exponent letter may be left out when the
// exponent carries its sign ("1.5+3" is 1500), the classic way of writing
// three-digit exponents in fixed-width numbers. "inf", "nan" and hexadecimal
// forms are not numbers here. A value too large for double precision is
// invalid; one too small becomes zero.
bool parse_real(std::string_view s, double& out) {
  if (parse_plain_real(s, out)) return true;
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

  // Digits, point and exponent in the form from_chars takes: on the stack but
  // for a value written with more digits than any double can hold.
  char local[128];
  std::string heap;
  char* const number = s.size() + 16 > sizeof local ? (heap.resize(s.size() + 16), heap.data())
                                                     : local;
  char* end_of_number = number;
  std::size_t int_digits = 0, frac_digits = 0;
  // Decimal order of the leading non-zero digit, before the exponent.
  long order = 0;
  bool nonzero_seen = false;
  for (; i < s.size() && is_digit(s[i]); ++i, ++int_digits) {
    *end_of_number++ = s[i];
    if (s[i] != '0') nonzero_seen = true;
    if (nonzero_seen) ++order;
  }
  if (i < s.size() && s[i] == '.') {
    *end_of_number++ = s[i++];
    for (; i < s.size() && is_digit(s[i]); ++i, ++frac_digits) {
      *end_of_number++ = s[i];
      if (!nonzero_seen && s[i] != '0') nonzero_seen = true;
      if (!nonzero_seen) --order;
    }
  }
  if (int_digits + frac_digits == 0) return false;

  long exponent = 0;
  if (i < s.size()) {
    if (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd') ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      exp_negative = s[i++] == '-';
    }
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
      if (!is_digit(s[i])) return false;
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (exp_negative) exponent = -exponent;
    *end_of_number++ = 'e';
    end_of_number = std::to_chars(end_of_number, end_of_number + 12, exponent).ptr;
  }

  double value = 0.0;
  const auto [end, ec] =
      std::from_chars(number, end_of_number, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range && nonzero_seen &&
      order + exponent <= 0) {
    value = 0.0;  // below the smallest double: zero
  } else if (ec != std::errc() || end != end_of_number) {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

}  // namespace

// The values of one read operation, taken in order across lines. It follows
// the list-directed rules: blanks, tabs and line ends separate values; a comma
// with blanks around it is one separator; a comma that follows another comma,
// or comes first in the read, stands for an empty value; r*v repeats v and r*
// repeats the empty value; a slash ends the read.
class FreeReader::Scanner {
 public:
  // One value as the scanner found it.
  struct Item {
    enum class Kind { kValue, kEmpty, kSlash };
    Kind kind = Kind::kEmpty;
    // The value; for a malformed value the token as written. It lies in the
    // current line, or for delimited text in the reader's text buffer, and
    // stays valid until the scanner moves on.
    std::string_view text;
    bool quoted = false;     // written in apostrophes or quotes
    bool malformed = false;  // not a value of any field type
    int line = 0;
  };

  explicit Scanner(FreeReader& reader) : reader_(reader), text_(reader.text_) {
    take_line();
  }

  // The common read of numbers written one after another on the first line,
  // separated by blanks alone: taken in one pass over the line. False when
  // the line holds fewer values than the fields, or any value needs the
  // general rules (text, commas, repeats, a slash) or is not a number of its
  // field's type; the read then starts over with next(), which fills the same
  // fields with the same values or reports the same error.
  bool plain_numbers(std::initializer_list<Field> fields) {
    std::size_t pos = 0;
    const std::size_t size = line_.size();
    for (const Field& field : fields) {
      while (pos < size && is_blank(line_[pos])) ++pos;
      // A comma, slash, asterisk or quote in the token makes it no number.
      const std::size_t start = pos;
      while (pos < size && !is_blank(line_[pos])) ++pos;
      if (pos == start) return false;
      const std::string_view token = line_.substr(start, pos - start);
      if (int* const* int_target = std::get_if<int*>(&field)) {
        if (!parse_integer(token, **int_target)) return false;
      } else if (double* const* real_target = std::get_if<double*>(&field)) {
        if (!parse_real(token, **real_target)) return false;
      } else {
        return false;
      }
    }
    return true;
  }

  Item next() {
    if (repeats_left_ > 0) {
      --repeats_left_;
      return repeated_;
    }
    for (;;) {
      while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
      if (pos_ == line_.size()) {
        take_line();
        continue;
      }
      const char c = line_[pos_];
      if (c == '/') return mark(Item::Kind::kSlash);
      if (c != ',') break;
      ++pos_;
      if (after_comma_) return mark(Item::Kind::kEmpty);
      after_comma_ = true;
    }
    after_comma_ = false;

    // A repeat count: digits followed by an asterisk.
    const std::size_t start = pos_;
    std::size_t star = pos_;
    while (star < line_.size() && is_digit(line_[star])) ++star;
    if (star == pos_ || star == line_.size() || line_[star] != '*') {
      return value();
    }
    int count = 0;
    if (!parse_integer(line_.substr(start, star - start),
                       count) ||
        count == 0) {
      return malformed(start);
    }
    pos_ = star + 1;
    Item item = pos_ == line_.size() || ends_value(line_[pos_])
                    ? mark(Item::Kind::kEmpty)
                    : value();
    if (item.malformed) return item;
    repeated_ = item;
    repeats_left_ = count - 1;
    return item;
  }

 private:
  // An empty value or the slash.
  static Item mark(Item::Kind kind) {
    Item item;
    item.kind = kind;
    return item;
  }

  void take_line() {
    if (!reader_.next_line()) reader_.throw_end_of_file();
    line_ = reader_.line_;
    pos_ = 0;
  }

  // A value that starts at the current position.
  Item value() {
    const char quote = line_[pos_];
    if (quote != '\'' && quote != '"') {
      const std::size_t start = pos_;
      while (pos_ < line_.size() && !ends_value(line_[pos_])) ++pos_;
      return {Item::Kind::kValue, line_.substr(start, pos_ - start), false,
              false, reader_.line_number()};
    }
    // Delimited text; a doubled delimiter stands for one. The text may go on
    // over the end of a line, which adds nothing to it.
    Item item{Item::Kind::kValue, {}, true, false, reader_.line_number()};
    text_.clear();
    ++pos_;
    for (;;) {
      if (pos_ == line_.size()) {
        take_line();
        continue;
      }
      const char c = line_[pos_++];
      if (c != quote) {
        text_ += c;
      } else if (pos_ < line_.size() && line_[pos_] == quote) {
        text_ += quote;
        ++pos_;
      } else {
        break;
      }
    }
    if (pos_ < line_.size() && !ends_value(line_[pos_])) {
      // Characters run on after the closing delimiter.
      text_.insert(text_.begin(), quote);
      text_ += quote;
      while (pos_ < line_.size() && !ends_value(line_[pos_])) {
        text_ += line_[pos_++];
      }
      return {Item::Kind::kValue, text_, true, true, reader_.line_number()};
    }
    item.text = text_;
    return item;
  }

  // The token from `start` to the next separator, which is not a value.
  Item malformed(std::size_t start) {
    pos_ = start;
    while (pos_ < line_.size() && !ends_value(line_[pos_])) ++pos_;
    return {Item::Kind::kValue, line_.substr(start, pos_ - start), false, true,
            reader_.line_number()};
  }

  FreeReader& reader_;
  std::string_view line_;  // the reader's current line
  std::string& text_;  // delimited text as read
  std::size_t pos_ = 0;
  bool after_comma_ = true;  // a comma first in the read is an empty value
  int repeats_left_ = 0;     // copies of `repeated_` still to hand out
  Item repeated_;
};

FreeReader::FreeReader(std::istream& in) : in_(in) {}

FreeReader::FreeReader(std::istream& in, std::string source)
    : in_(in), source_(std::move(source)) {}

// Room the reader takes from the stream at a time; a longer line widens it.
constexpr std::size_t kBlock = std::size_t{1} << 15;

void FreeReader::refill() {
  buffer_.erase(0, next_);
  next_ = 0;
  const std::size_t kept = buffer_.size();
  // A line that fills most of the room doubles it, so that a long line is
  // still read in a number of blocks that grows with its logarithm.
  if (buffer_.capacity() < kept + kBlock / 2) {
    buffer_.reserve(std::max(kBlock, 2 * buffer_.capacity()));
  }
  std::streambuf* stream = in_.rdbuf();
  if (stream == nullptr || !in_.good()) {
    stream_exhausted_ = true;
    return;
  }
  buffer_.resize(buffer_.capacity());
  const std::streamsize got =
      stream->sgetn(buffer_.data() + kept, static_cast<std::streamsize>(buffer_.size() - kept));
  buffer_.resize(kept + static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
  if (got <= 0) {
    stream_exhausted_ = true;
    in_.setstate(std::ios::eofbit);
  }
}

// A line ends at a line feed, a carriage return followed by a line feed, or a
// carriage return alone: a file written with classic Mac line ends reads as
// lines, not as one line holding the whole file.
bool FreeReader::next_line() {
  for (;;) {
    const char* const start = buffer_.data() + next_;
    const char* const end = buffer_.data() + buffer_.size();
    const auto length = static_cast<std::size_t>(end - start);
    const char* stop = static_cast<const char*>(std::memchr(start, '\n', length));
    // A carriage return ends the line where it comes before any line feed.
    const char* const cr = static_cast<const char*>(
        std::memchr(start, '\r', static_cast<std::size_t>((stop ? stop : end) - start)));
    if (cr != nullptr) stop = cr;
    // A carriage return last in the buffer may have its line feed in the next block.
    if (stop != nullptr && !(*stop == '\r' && stop + 1 == end && !stream_exhausted_)) {
      line_ = std::string_view(start, static_cast<std::size_t>(stop - start));
      next_ = static_cast<std::size_t>(stop - buffer_.data()) + 1;
      if (*stop == '\r' && next_ < buffer_.size() && buffer_[next_] == '\n') ++next_;
      ++line_number_;
      return true;
    }
    if (stream_exhausted_) {
      if (length == 0) return false;
      line_ = std::string_view(start, length);  // the last line has no line ending
      next_ = buffer_.size();
      ++line_number_;
      return true;
    }
    refill();
  }
}

void FreeReader::throw_end_of_file() const {
  throw InputError("ERROR -- " + (source_.empty() ? std::string("INPUT DATA FILE") : source_) +
                   " ENDS AT LINE " + std::to_string(line_number_) + ", MORE DATA EXPECTED");
}

std::string FreeReader::read_title(std::size_t columns) {
  if (!next_line()) throw_end_of_file();
  std::string line(line_);
  // Editors may open the file with a byte-order mark; it is no part of the title.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (line_number_ == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
  // Control bytes (a tab, an escape, a stray carriage return) would reach the
  // report and every heading as they are: each becomes a blank, keeping the columns.
  for (char& c : line) {
    if ((c >= 0 && c < ' ') || c == 0x7f) c = ' ';
  }
  line.resize(columns, ' ');
  return line;
}

void FreeReader::read_fields(std::initializer_list<Field> fields) {
  Scanner scanner(*this);  // the read begins on a new line, even with no fields
  if (scanner.plain_numbers(fields)) return;
  for (const Field& field : fields) {
    const Scanner::Item item = scanner.next();
    if (item.kind == Scanner::Item::Kind::kSlash) return;
    if (item.kind == Scanner::Item::Kind::kEmpty) continue;
    if (int* const* int_target = std::get_if<int*>(&field)) {
      if (item.quoted || item.malformed || !parse_integer(item.text, **int_target)) {
        throw_invalid("INTEGER", item.text, item.line, source_);
      }
    } else if (double* const* real_target = std::get_if<double*>(&field)) {
      if (item.quoted || item.malformed || !parse_real(item.text, **real_target)) {
        throw_invalid("REAL", item.text, item.line, source_);
      }
    } else {
      if (item.malformed) throw_invalid("TEXT", item.text, item.line, source_);
      *std::get<std::string*>(field) = item.text;
    }
  }
}

}  // namespace lumbor::common
