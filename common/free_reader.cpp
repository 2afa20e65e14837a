#include "common/free_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cstring>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/errors.h"
#include "common/real_conversion.h"

namespace lumbor::common {

namespace {

// Longest piece of a bad value quoted in an error message.
constexpr std::size_t kShownLength = 40;

// The classes of the characters that separate numbers, a bit each, looked
// up by character code: one load and one test, rather than a compare for
// each character of the class.
constexpr std::uint8_t kBlanks = 1;    // blank and tab
constexpr std::uint8_t kLineEnds = 2;  // line feed and carriage return
constexpr auto kCharacterClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  classes[' '] = classes['\t'] = kBlanks;
  classes['\n'] = classes['\r'] = kLineEnds;
  return classes;
}();
constexpr bool in_set(char c, std::uint8_t set) {
  return (kCharacterClasses[static_cast<unsigned char>(c)] & set) != 0;
}

bool is_blank(char c) { return in_set(c, kBlanks); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// A value written without delimiters ends at a blank, a comma or a slash.
bool ends_value(char c) { return is_blank(c) || c == ',' || c == '/'; }
// What ends a number taken by the quick reads: a blank or the end of the line
// (a line read straight from the buffer ends at its line feed, or at a
// carriage return).
bool ends_number(char c) { return in_set(c, kBlanks | kLineEnds); }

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

// Eight characters taken as one word, the first in the lowest byte.
std::uint64_t eight_characters(const char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Whether each byte of the word is a digit: a byte from '0' to '9' has 3 as
// its high half, and keeps it when 6 is added.
bool eight_digits(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u;
  return ((word & kHigh) | (((word + 0x0606060606060606u) & kHigh) >> 4)) ==
         0x3333333333333333u;
}

// The number eight digits make (the first in the lowest byte), the first the
// most significant: pairs, then groups of four, then all eight. Each step is
// one product: multiplied by 10 * 256 + 1, a lane of two bytes holds ten
// times its first value plus its second one lane up, where a shift brings it
// down; the lanes that are not kept hold no more than 99 and carry nothing
// into the others. Then the same with lanes of four bytes and 100, and of
// eight and 10000.
std::uint64_t eight_digit_value(std::uint64_t word) {
  std::uint64_t values = word - 0x3030303030303030u;
  values = (values * (10 * 256 + 1)) >> 8;
  values = ((values & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1)) >> 16;
  return ((values & 0x0000FFFF0000FFFFu) * ((std::uint64_t{10000} << 32) + 1)) >> 32;
}

// The value of a digit character, or 10 or more for any other character.
unsigned digit_value(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
}

// The common case of a real, read in one pass without a copy for the general
// conversion: at most 19 digits, an optional exponent of up to four digits,
// the digits an exact integer below 2^53 and the power of ten an exact
// double. Then one multiplication or division rounds once, to the nearest
// double, as the general conversion does. Returns the first character after
// the real, which the caller judges; null hands the value on to the general
// conversion, also for every text that does not begin with a well-formed real.
const char* quick_real(const char* p, const char* end, double& out) {
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // Up to 19 digits, leading zeros among them, fit in 64 bits; more may
  // wrap around, and are then counted and handed on.
  std::uint64_t digits = 0;
  const char* const integer_start = p;
  for (unsigned d = 0; p != end && (d = digit_value(*p)) < 10; ++p) digits = digits * 10 + d;
  auto count = p - integer_start;
  int scale = 0;  // the power of ten of the last digit
  if (p != end && *p == '.') {
    const char* const fraction_start = ++p;
    // The digits of a fraction come eight at a time while the text holds
    // eight more characters.
    if constexpr (std::endian::native == std::endian::little) {
      while (end - p >= 8) {
        const std::uint64_t word = eight_characters(p);
        if (!eight_digits(word)) break;
        digits = digits * 100000000u + eight_digit_value(word);
        p += 8;
      }
    }
    for (unsigned d = 0; p != end && (d = digit_value(*p)) < 10; ++p) digits = digits * 10 + d;
    scale = -static_cast<int>(p - fraction_start);
    count += p - fraction_start;
  }
  if (count == 0 || count > 19) return nullptr;
  if (p != end) {
    const char c = *p;
    const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    if (letter || c == '+' || c == '-') {
      if (letter) ++p;
      bool exponent_negative = false;
      if (p != end && (*p == '+' || *p == '-')) exponent_negative = *p++ == '-';
      const char* const exponent_start = p;
      int exponent = 0;
      // Four digits at most: a longer exponent goes on to the general
      // conversion before its digits could overflow.
      for (unsigned d = 0; p != end && (d = digit_value(*p)) < 10;) {
        exponent = exponent * 10 + static_cast<int>(d);
        if (++p - exponent_start > 4) return nullptr;
      }
      if (p == exponent_start) return nullptr;
      scale += exponent_negative ? -exponent : exponent;
    }
  }
  double value = 0.0;
  if (digits != 0) {
    if (digits > (std::uint64_t{1} << 53) || scale < -22 || scale > 22) return nullptr;
    const auto exact = static_cast<double>(digits);
    value = scale < 0 ? exact / kExactPowersOfTen[-scale] : exact * kExactPowersOfTen[scale];
  }
  out = negative ? -value : value;
  return p;
}

bool parse_plain_real(std::string_view s, double& out) {
  const char* const end = s.data() + s.size();
  double value = 0.0;
  if (quick_real(s.data(), end, value) != end) return false;
  out = value;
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
      read_chars(number, end_of_number, value);
  if (ec == std::errc::result_out_of_range && nonzero_seen &&
      order + exponent <= 0) {
    value = 0.0;  // below the smallest double: zero
  } else if (ec != std::errc() || end != end_of_number) {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

// A number beyond the quick forms (more digits, a larger exponent), or no
// number at all: the whole token goes to the general conversion.
// Returns the first character after it, or null.
[[gnu::noinline]] const char* take_general_real(const char* start, const char* end, double& out) {
  const char* p = start;
  while (p != end && !ends_number(*p)) ++p;
  if (!parse_real(std::string_view(start, static_cast<std::size_t>(p - start)), out)) {
    return nullptr;
  }
  return p;
}

// The quick read of a real field (FreeReader::take_plain).
bool take_plain_real(const char*& cursor, const char* end, double& out) {
  const char* p = cursor;
  while (p != end && is_blank(*p)) ++p;
  // The end of the line leaves nothing for the quick form or the general
  // conversion to take, and the read fails there.
  double value = 0.0;
  const char* after = quick_real(p, end, value);
  if (after == nullptr || (after != end && !ends_number(*after))) {
    after = take_general_real(p, end, value);
    if (after == nullptr) return false;
  }
  out = value;
  cursor = after;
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

  // Starts on the line the reader has taken for the read.
  explicit Scanner(FreeReader& reader)
      : reader_(reader), line_(reader.line_), text_(reader.text_) {}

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
  const std::size_t kept = filled_ - next_;
  if (kept > 0 && next_ > 0) std::memmove(buffer_.get(), buffer_.get() + next_, kept);
  filled_ = kept;
  next_ = 0;
  carriage_return_known_ = false;
  whole_lines_end_ = 0;
  // A line that fills most of the room doubles it, so that a long line is
  // still read in a number of blocks that grows with its logarithm.
  if (room_ < kept + kBlock / 2) {
    const std::size_t room = std::max(kBlock, 2 * room_);
    std::unique_ptr<char[]> wider(new char[room]);
    if (kept > 0) std::memcpy(wider.get(), buffer_.get(), kept);
    buffer_ = std::move(wider);
    room_ = room;
  }
  std::streambuf* stream = in_.rdbuf();
  if (stream == nullptr || !in_.good()) {
    stream_exhausted_ = true;
    return;
  }
  const std::streamsize got =
      stream->sgetn(buffer_.get() + kept, static_cast<std::streamsize>(room_ - kept));
  filled_ = kept + static_cast<std::size_t>(std::max<std::streamsize>(got, 0));
  if (got <= 0) {
    stream_exhausted_ = true;
    in_.setstate(std::ios::eofbit);
  }
  // The whole lines before the first carriage return, or of the block when it
  // has none.
  const char* const data = buffer_.get();
  const char* const cr = static_cast<const char*>(std::memchr(data, '\r', filled_));
  carriage_return_ = cr != nullptr ? static_cast<std::size_t>(cr - data) : filled_;
  carriage_return_known_ = true;
  std::size_t whole = carriage_return_;
  while (whole > 0 && data[whole - 1] != '\n') --whole;
  whole_lines_end_ = whole;
}

// A line ends at a line feed, a carriage return followed by a line feed, or a
// carriage return alone: a file written with classic Mac line ends reads as
// lines, not as one line holding the whole file.
bool FreeReader::next_line() {
  // The common line: its line feed in the buffer, and no carriage return
  // before it.
  if (carriage_return_known_ && next_ < filled_) {
    const char* const data = buffer_.get();
    const char* const start = data + next_;
    const char* const stop = static_cast<const char*>(std::memchr(start, '\n', filled_ - next_));
    if (stop != nullptr && static_cast<std::size_t>(stop - data) < carriage_return_) {
      line_ = std::string_view(start, static_cast<std::size_t>(stop - start));
      next_ = static_cast<std::size_t>(stop - data) + 1;
      ++line_number_;
      return true;
    }
  }
  for (;;) {
    const std::size_t length = filled_ - next_;
    if (length > 0) {
      const char* const data = buffer_.get();
      const char* const start = data + next_;
      const char* stop = static_cast<const char*>(std::memchr(start, '\n', length));
      // A carriage return ends the line where it comes before any line feed.
      if (!carriage_return_known_ || carriage_return_ < next_) {
        const char* const cr = static_cast<const char*>(std::memchr(start, '\r', length));
        carriage_return_ = cr != nullptr ? static_cast<std::size_t>(cr - data) : filled_;
        carriage_return_known_ = true;
      }
      if (carriage_return_ < (stop ? static_cast<std::size_t>(stop - data) : filled_)) {
        stop = data + carriage_return_;
      }
      // A carriage return last in the buffer may have its line feed in the next block.
      if (stop != nullptr && !(*stop == '\r' && stop + 1 == data + filled_ && !stream_exhausted_)) {
        line_ = std::string_view(start, static_cast<std::size_t>(stop - start));
        next_ = static_cast<std::size_t>(stop - data) + 1;
        if (*stop == '\r' && next_ < filled_ && data[next_] == '\n') ++next_;
        ++line_number_;
        return true;
      }
    }
    if (stream_exhausted_) {
      if (length == 0) return false;
      // The last line has no line ending.
      line_ = std::string_view(buffer_.get() + next_, length);
      next_ = filled_;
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
  if (trace_ != nullptr) [[unlikely]] {
    trace_->reads.push_back({line_number_, line_number_, true, {line}});
  }
  return line;
}

void FreeReader::trace_read(int first_line, std::initializer_list<Field> fields) {
  TracedRead read{first_line, line_number_, false, {}};
  read.values.reserve(fields.size());
  for (const Field& field : fields) {
    std::visit([&](auto* target) { read.values.emplace_back(*target); }, field);
  }
  trace_->reads.push_back(std::move(read));
}

bool FreeReader::take_plain(const char*& cursor, const char* end, int& out) {
  const char* p = cursor;
  while (p != end && is_blank(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* const digits_start = p;
  const std::int64_t limit = negative ? -std::int64_t{INT_MIN} : INT_MAX;
  std::int64_t value = 0;
  for (; p != end && is_digit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value > limit) return false;
  }
  if (p == digits_start || (p != end && !ends_number(*p))) return false;
  out = static_cast<int>(negative ? -value : value);
  cursor = p;
  return true;
}

bool FreeReader::take_plain(const char*& cursor, const char* end, double& out) {
  return take_plain_real(cursor, end, out);
}

bool FreeReader::take_plain_reals(const char*& cursor, const char* end, double* const* targets,
                                  std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!take_plain_real(cursor, end, *targets[i])) return false;
  }
  return true;
}

bool FreeReader::end_line_after(const char* cursor) {
  const char* const data = buffer_.get();
  const char* const end = data + whole_lines_end_;
  // Values left over on the line are passed over with it.
  const char* const stop =
      static_cast<const char*>(std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor)));
  if (stop == nullptr) return false;
  line_ = std::string_view(data + next_, static_cast<std::size_t>(stop - (data + next_)));
  next_ = static_cast<std::size_t>(stop - data) + 1;
  ++line_number_;
  return true;
}

// The fields filled by quick reads of numbers from `cursor` on; false at the
// first that is not a number of its field's type or is not there.
bool FreeReader::take_plain_fields(const char*& cursor, const char* end,
                                   std::initializer_list<Field> fields) {
  for (const Field& field : fields) {
    if (int* const* int_target = std::get_if<int*>(&field)) {
      if (!take_plain(cursor, end, **int_target)) return false;
    } else if (double* const* real_target = std::get_if<double*>(&field)) {
      if (!take_plain(cursor, end, **real_target)) return false;
    } else {
      return false;
    }
  }
  return true;
}

void FreeReader::read_fields(std::initializer_list<Field> fields) {
  const int first_line = line_number_ + 1;
  read_fields_untraced(fields);
  if (trace_ != nullptr) [[unlikely]] trace_read(first_line, fields);
}

void FreeReader::read_fields_untraced(std::initializer_list<Field> fields) {
  if (next_ < whole_lines_end_) {
    const char* cursor = buffer_.get() + next_;
    if (take_plain_fields(cursor, buffer_.get() + whole_lines_end_, fields) &&
        end_line_at(cursor)) {
      return;
    }
  }
  take_line();  // the read begins on a new line, even with no fields
  const char* cursor = line_.data();
  if (!take_plain_fields(cursor, cursor + line_.size(), fields)) read_by_rules(fields);
}

void FreeReader::read_by_rules(std::initializer_list<Field> fields) {
  Scanner scanner(*this);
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
