#include "common/free_reader.h"

#include <charconv>
#include <climits>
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

// A real value in the forms of the input file: an optional sign, digits with
// an optional decimal point (at least one digit), and an optional exponent
// introduced by E, e, D or d. The exponent letter may be left out when the
// exponent carries its sign ("1.5+3" is 1500), the classic way of writing
// three-digit exponents in fixed-width numbers. "inf", "nan" and hexadecimal
// forms are not numbers here. A value too large for double precision is
// invalid; one too small becomes zero.
bool parse_real(std::string_view s, double& out) {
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

  explicit Scanner(FreeReader& reader)
      : reader_(reader), line_(reader.line_), text_(reader.text_) {
    take_line();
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
    if (!parse_integer(std::string_view(line_).substr(start, star - start),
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
    if (!reader_.next_line(line_)) reader_.throw_end_of_file();
    pos_ = 0;
  }

  // A value that starts at the current position.
  Item value() {
    const char quote = line_[pos_];
    if (quote != '\'' && quote != '"') {
      const std::size_t start = pos_;
      while (pos_ < line_.size() && !ends_value(line_[pos_])) ++pos_;
      return {Item::Kind::kValue, std::string_view(line_).substr(start, pos_ - start), false,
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
    return {Item::Kind::kValue, std::string_view(line_).substr(start, pos_ - start), false, true,
            reader_.line_number()};
  }

  FreeReader& reader_;
  std::string& line_;  // the reader's, kept with its room from read to read
  std::string& text_;  // delimited text as read
  std::size_t pos_ = 0;
  bool after_comma_ = true;  // a comma first in the read is an empty value
  int repeats_left_ = 0;     // copies of `repeated_` still to hand out
  Item repeated_;
};

FreeReader::FreeReader(std::istream& in) : in_(in) {}

FreeReader::FreeReader(std::istream& in, std::string source)
    : in_(in), source_(std::move(source)) {}

// A line ends at a line feed, a carriage return followed by a line feed, or a
// carriage return alone: a file written with classic Mac line ends reads as
// lines, not as one line holding the whole file.
bool FreeReader::next_line(std::string& line) {
  line.clear();
  std::streambuf* buffer = in_.rdbuf();
  if (buffer == nullptr || !in_.good()) return false;
  using traits = std::streambuf::traits_type;
  int c = buffer->sbumpc();
  if (traits::eq_int_type(c, traits::eof())) {
    in_.setstate(std::ios::eofbit);
    return false;
  }
  while (!traits::eq_int_type(c, traits::eof()) && c != '\n' && c != '\r') {
    line.push_back(traits::to_char_type(c));
    c = buffer->sbumpc();
  }
  if (c == '\r' && buffer->sgetc() == '\n') buffer->sbumpc();
  if (traits::eq_int_type(c, traits::eof())) in_.setstate(std::ios::eofbit);
  ++line_number_;
  return true;
}

void FreeReader::throw_end_of_file() const {
  throw InputError("ERROR -- " + (source_.empty() ? std::string("INPUT DATA FILE") : source_) +
                   " ENDS AT LINE " + std::to_string(line_number_) + ", MORE DATA EXPECTED");
}

std::string FreeReader::read_title(std::size_t columns) {
  std::string line;
  if (!next_line(line)) throw_end_of_file();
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
