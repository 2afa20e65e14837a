#include "common/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "common/real_conversion.h"

namespace lumbor::common {

namespace {

// Every form is written from the standard library's correctly rounded
// conversion of the binary value (the shortest form that reads back, or a
// number of digits with an exact tie to the even one, as Fortran output
// rounds). The report's fields of a few significant digits first try one
// product with a power of ten, which settles nearly every one of them at a
// fraction of the conversion's time and gives the same digits.

// Room for the longest integer and the longest shortest-form real.
constexpr std::size_t kSmallBuffer = 64;
// The integer digits of the largest double in fixed form, plus sign and point.
constexpr std::size_t kFixedIntegerRoom = 312;

constexpr int kLargestPowerOfTen = 19;  // the last that fits in 64 bits
constexpr auto kPowersOfTen = [] {
  std::array<std::uint64_t, kLargestPowerOfTen + 1> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// The powers of ten 10^-22 .. 10^22 that the quick product scales by: exact
// from 10^0 up, the nearest doubles below.
constexpr int kExactDecades = 22;
constexpr double kScalePowers[] = {
    1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
    1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
    1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
    1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};
static_assert(std::size(kScalePowers) == 2 * kExactDecades + 1);
constexpr double scale_power(int power) {
  return kScalePowers[static_cast<std::size_t>(power + kExactDecades)];
}

// The single-precision powers of ten 10^0 .. 10^10 and 10^0 .. 10^-10 that
// bound the fixed form of the value writer, as the nearest floats.
constexpr std::array<float, 11> kSinglePrecisionDecades = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                           1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr std::array<float, 11> kSinglePrecisionTenths = {1e0f,  1e-1f, 1e-2f, 1e-3f, 1e-4f, 1e-5f,
                                                          1e-6f, 1e-7f, 1e-8f, 1e-9f, 1e-10f};

// The digits of 0 .. 99, two characters each.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes `digits` (below 10^count) as `count` digits at `out`, two at a time
// from the last.
[[gnu::always_inline]] inline void write_digits(char* out, std::uint64_t digits, int count) {
  char* p = out + count;
  for (; count >= 2; count -= 2, digits /= 100) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * static_cast<std::size_t>(digits % 100)], 2);
  }
  if (count == 1) p[-1] = static_cast<char>('0' + digits);
}

// The number of decimal digits of `digits` (1 for zero).
int digit_count(std::uint64_t digits) {
  int count = 1;
  while (count <= kLargestPowerOfTen && digits >= kPowersOfTen[static_cast<std::size_t>(count)]) {
    ++count;
  }
  return count;
}

// ---- the quick product --------------------------------------------------------
//
// |x| * 10^p for an exact power (p >= 0) is one correctly rounded product; for
// p < 0 the power is the nearest double, and the product lies within a
// relative 2^-52 of the exact one (both roundings together). Below 2^52 its
// whole part and fraction are exact, so its rounding to a whole number is
// settled unless the fraction lies within that error of one half; four times
// the error is allowed for. Where it is not settled (an exact tie among such
// cases), the exact conversion decides.

// |x| * 10^power rounded to the nearest whole number, when the quick product
// settles it.
[[gnu::always_inline]] inline bool quick_scaled(double magnitude, int power, std::uint64_t& out) {
  if (power > kExactDecades || power < -kExactDecades) return false;
  const double scaled = magnitude * scale_power(power);
  if (!(scaled < 0x1p52)) return false;  // also for infinities and NaNs
  const auto whole = static_cast<std::uint64_t>(scaled);  // the floor: scaled >= 0
  const double fraction = scaled - static_cast<double>(whole);
  if (std::fabs(fraction - 0.5) <= scaled * 0x1p-50) return false;
  out = whole + (fraction > 0.5 ? 1 : 0);
  return true;
}

// The most significant digits the quick product rounds to: with the decade
// guessed up to one too low the product stays below 10^15 < 2^52.
constexpr int kQuickSignificant = 14;

// floor(log10(2^e)) for the exponents of doubles, by a fixed-point logarithm.
constexpr int floor_log10_pow2(int e) { return (e * 1262611) >> 22; }

// Magnitude (> 0) rounded to `significant` (1 .. kQuickSignificant) digits,
// as the integer they make, and the decimal exponent of the first of them.
// The decade is taken from the binary exponent and the power of ten above it;
// where that power is not exact a value beside it may be taken a decade too
// low, and then rounds to 10^significant, and is taken again a decade up.
// False for subnormals, values beyond the powers of the product, and
// roundings the product does not settle.
[[gnu::always_inline]] inline bool quick_significant(double magnitude, int significant,
                                                     std::uint64_t& digits, int& exponent) {
  const auto biased = static_cast<int>(bits_as<std::uint64_t>(magnitude) >> 52);
  if (biased == 0) return false;
  int k = floor_log10_pow2(biased - 1023);
  if (k + 1 >= -kExactDecades && k + 1 <= kExactDecades && magnitude >= scale_power(k + 1)) ++k;
  const std::uint64_t top = kPowersOfTen[static_cast<std::size_t>(significant)];
  for (int attempt = 0; attempt < 2; ++attempt, ++k) {
    std::uint64_t rounded = 0;
    if (!quick_scaled(magnitude, significant - 1 - k, rounded)) return false;
    if (rounded < top) {
      if (rounded < top / 10) return false;
      digits = rounded;
      exponent = k;
      return true;
    }
  }
  return false;
}

// Writes the digits of magnitude (> 0) rounded to `significant` digits at
// `out` and returns the decimal exponent of the first of them.
int significant_digits(double magnitude, int significant, char* out) {
  std::uint64_t quick = 0;
  int exponent = 0;
  if (significant <= kQuickSignificant &&
      quick_significant(magnitude, significant, quick, exponent)) {
    write_digits(out, quick, significant);
    return exponent;
  }
  const auto count = static_cast<std::size_t>(significant);
  // to_chars writes d.ddde+xx; the digits are moved over the point.
  char local[kSmallBuffer];
  std::string heap;
  char* text = local;
  if (count + 16 > sizeof local) {
    heap.resize(count + 16);
    text = heap.data();
  }
  char* end = scientific_chars(text, text + count + 16, magnitude, significant - 1);
  const auto e = static_cast<std::size_t>(std::find(text, end, 'e') - text);
  int power = 0;
  std::from_chars(text + e + 2, end, power);
  out[0] = text[0];
  if (count > 1) std::memcpy(out + 1, text + 2, count - 1);
  return text[e + 1] == '-' ? -power : power;
}

// ---- fields -----------------------------------------------------------------
//
// A field is written at the place it takes in the line: blanks first, in one
// block of a fixed size when the field is no wider (a copy of a varying length
// of a few characters costs more than the block), then the sign and the body
// over the end of the field.

// Fills `columns` columns at `out`, which has room for at least
// max(columns, kFieldRoom) characters, with `c`.
void fill(char* out, std::size_t columns, char c) {
  if (columns <= kFieldRoom) {
    std::memset(out, c, kFieldRoom);
  } else {
    std::memset(out, c, columns);
  }
}

// Right-aligns `body` and its sign in `columns` (at least 1) columns at
// `out`, or fills them with asterisks when it does not fit; returns the end.
char* place_field(char* out, std::size_t columns, bool negative, std::string_view body) {
  const std::size_t length = body.size() + (negative ? 1 : 0);
  if (length > columns) {
    fill(out, columns, '*');
    return out + columns;
  }
  fill(out, columns, ' ');
  char* p = out + (columns - length);
  if (negative) *p++ = '-';
  std::memcpy(p, body.data(), body.size());
  return out + columns;
}

// The same in a line, where a width of 0 asks for the minimal width.
void place(std::string& line, int width, bool negative, std::string_view body) {
  const std::size_t length = body.size() + (negative ? 1 : 0);
  const std::size_t columns = width == 0 ? length : static_cast<std::size_t>(width);
  if (length > columns) {
    line.append(columns, '*');
    return;
  }
  // The whole field in blanks at once, then the sign and the body over its end.
  line.append(columns, ' ');
  char* p = line.data() + (line.size() - length);
  if (negative) *p++ = '-';
  std::memcpy(p, body.data(), body.size());
}

// Writes a field of `width` columns through `write`, which writes exactly
// that many at the place it is given: on the stack when the field is no
// wider than kFieldRoom, else in the line itself.
template <class Write>
void append_field(std::string& line, int width, Write write) {
  const auto columns = static_cast<std::size_t>(width);
  if (columns <= kFieldRoom) {
    char field[kFieldRoom];
    write(field);
    line.append(field, columns);
    return;
  }
  const std::size_t start = line.size();
  line.resize(start + columns);
  write(line.data() + start);
}

void require(bool condition, const char* what) {
  if (!condition) throw std::invalid_argument(what);
}

// Infinities and NaNs are printed in words, as Fortran output does: "Infinity"
// when the field has room for it, "Inf" otherwise, "NaN" for not-a-number.
std::string_view non_finite_word(std::size_t columns, double value) {
  if (std::isnan(value)) return "NaN";
  const std::size_t long_length = std::signbit(value) ? 9 : 8;
  return columns == 0 || columns >= long_length ? "Infinity" : "Inf";
}

char* non_finite_field(char* out, std::size_t columns, double value) {
  return place_field(out, columns, !std::isnan(value) && std::signbit(value),
                     non_finite_word(columns, value));
}

// ---- the exponent forms -------------------------------------------------------

void check_exponent_form(int width, int decimals, bool leading_digit) {
  require(width >= 1, "exponent form needs a positive width");
  require(leading_digit ? decimals >= 0 : decimals >= 1, "exponent form needs decimals");
}

// The exponent forms in `width` columns at `out` (room for max(width,
// kFieldRoom) characters). `leading_digit` selects the 1P form (one digit
// before the point, `decimals` after it); otherwise the mantissa is 0.ddd with
// `decimals` significant digits. Exponents beyond two digits drop the letter
// and take three digits, as Fortran output does.
char* exponent_field(char* out, int width, int decimals, double value, bool leading_digit,
                     char letter) {
  const auto columns = static_cast<std::size_t>(width);
  if (!std::isfinite(value)) return non_finite_field(out, columns, value);

  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  const int significant = leading_digit ? decimals + 1 : decimals;
  const auto count = static_cast<std::size_t>(significant);

  // Mantissa ("d." and d-1 digits, or "0." and d digits) and four exponent
  // characters; the zero before the point of 0.ddd is optional and goes when
  // space is short.
  const std::size_t sign = negative ? 1 : 0;
  std::size_t length = count + 2 + 4 - (leading_digit ? 1 : 0);
  const bool leading_zero = !leading_digit && length + sign <= columns;
  if (!leading_digit && !leading_zero) --length;
  if (length + sign > columns) {
    fill(out, columns, '*');
    return out + columns;
  }
  fill(out, columns, ' ');
  char* p = out + (columns - length - sign);
  if (negative) *p++ = '-';
  // The digits go where the mantissa's digits stand; for d.dd the first is
  // then moved before the point.
  char* const digits = leading_digit ? p + 1 : p + (leading_zero ? 2 : 1);
  int exponent = 0;
  if (magnitude == 0.0) {
    std::memset(digits, '0', count);
  } else {
    exponent = significant_digits(magnitude, significant, digits);
  }
  if (leading_digit) {
    p[0] = p[1];
    p[1] = '.';
  } else {
    if (leading_zero) *p++ = '0';
    *p = '.';
  }
  // Fortran counts the exponent of 0.ddd one higher than that of d.dd.
  const int shown = leading_digit || magnitude == 0.0 ? exponent : exponent + 1;
  const int shown_magnitude = shown < 0 ? -shown : shown;
  p = digits + count;
  if (shown_magnitude <= 99) {
    p[0] = letter;
    p[1] = shown < 0 ? '-' : '+';
    write_digits(p + 2, static_cast<std::uint64_t>(shown_magnitude), 2);
  } else {
    p[0] = shown < 0 ? '-' : '+';
    write_digits(p + 1, static_cast<std::uint64_t>(shown_magnitude), 3);
  }
  return out + columns;
}

// 1PEw.d of the digit counts of the report's results tables, the count fixed
// when compiled so that the field is laid out with no choice left to make at
// run time: the digits from the quick product, zero as zeros. Null, with
// nothing written, for any other value or field; the general writer then
// writes it.
template <int kSignificant>
char* quick_scientific_field(char* out, std::size_t columns, double value) {
  constexpr std::size_t length = kSignificant + 5;  // d.ddd and E+xx
  const std::size_t sign = std::signbit(value) ? 1 : 0;
  if (columns > kFieldRoom || length + sign > columns) return nullptr;
  const double magnitude = std::fabs(value);
  std::uint64_t digits = 0;
  int exponent = 0;
  if (magnitude != 0.0 && !quick_significant(magnitude, kSignificant, digits, exponent)) {
    return nullptr;
  }
  std::memset(out, ' ', kFieldRoom);
  char* p = out + (columns - length - sign);
  *p = '-';
  p += sign;
  // d.ddd: the digits one place on, the first then moved before the point.
  write_digits(p + 1, digits, kSignificant);
  p[0] = p[1];
  p[1] = '.';
  p += kSignificant + 1;
  const int shown = exponent < 0 ? -exponent : exponent;  // below 40 here
  p[0] = 'E';
  p[1] = exponent < 0 ? '-' : '+';
  std::memcpy(p + 2, &kDigitPairs[2 * static_cast<std::size_t>(shown)], 2);
  return out + columns;
}

// ---- the fixed form -----------------------------------------------------------

void check_fixed_form(int width, int decimals) {
  require(width >= 0 && decimals >= 0, "fixed form needs a width and decimals");
}

// The body of Fw.d for a magnitude: its digits with the point ("0.05",
// "123.40", "7."), in a buffer of its own. The zero before the point is dropped
// when the field is too narrow for it (and always in the minimal width), but
// never when it is the only digit.
class FixedBody {
 public:
  FixedBody(double magnitude, int decimals) : decimals_(decimals) {
    char* buffer = local_;
    const std::size_t room = kFixedIntegerRoom + static_cast<std::size_t>(decimals) + 2;
    std::uint64_t scaled = 0;
    if (decimals <= kLargestPowerOfTen - 2 && quick_scaled(magnitude, decimals, scaled)) {
      // The whole part and the decimals of one rounded product.
      const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(decimals)];
      const std::uint64_t whole = scaled / unit;
      const int whole_digits = digit_count(whole);
      write_digits(buffer, whole, whole_digits);
      buffer[whole_digits] = '.';
      write_digits(buffer + whole_digits + 1, scaled - whole * unit, decimals);
      text_ = std::string_view(buffer, static_cast<std::size_t>(whole_digits + 1 + decimals));
      return;
    }
    if (room > sizeof local_) {
      heap_.resize(room);
      buffer = heap_.data();
    }
    // to_chars rounds the exact binary value to nearest, an exact tie to the
    // even digit, which is what Fortran output gives.
    char* end = fixed_chars(buffer, buffer + room, magnitude, decimals);
    if (decimals == 0) *end++ = '.';  // Fw.0 still shows the point
    text_ = std::string_view(buffer, static_cast<std::size_t>(end - buffer));
  }
  FixedBody(const FixedBody&) = delete;
  FixedBody& operator=(const FixedBody&) = delete;

  std::string_view in(int width, bool negative) const {
    std::string_view body = text_;
    if (decimals_ > 0 && body[0] == '0' &&
        (width == 0 || body.size() + (negative ? 1 : 0) > static_cast<std::size_t>(width))) {
      body.remove_prefix(1);
    }
    return body;
  }

 private:
  int decimals_;
  char local_[kFixedIntegerRoom + 64];
  std::string heap_;
  std::string_view text_;
};

char* fixed_field(char* out, int width, int decimals, double value) {
  const auto columns = static_cast<std::size_t>(width);
  if (!std::isfinite(value)) return non_finite_field(out, columns, value);
  const bool negative = std::signbit(value);
  const FixedBody body(std::fabs(value), decimals);
  return place_field(out, columns, negative, body.in(width, negative));
}

// ---- integers and the value writer ---------------------------------------------

char* integer_field(char* out, int width, long long value) {
  char buffer[kSmallBuffer];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return place_field(out, static_cast<std::size_t>(width), false,
                     std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

void check_write_real(int width, int digits) {
  require(width >= 1 && digits >= 1, "write real needs a positive width and digit count");
}

// The form "write real" chooses for a value: fixed with `decimals` decimals,
// or the exponent form with one leading digit and `digits` decimals.
struct RealForm {
  bool fixed;
  int decimals;
  double value;
};

RealForm write_real_form(int digits, double value) {
  if (value == 0.0 || std::fabs(value) < 1e-50) return {true, digits, 0.0};

  const double a = std::fabs(value);
  // The range bounds are single-precision powers of ten: 1e-4f, for instance,
  // lies just below 1e-4.
  double lower = 0.0;
  double upper = 0.0;
  if (digits < static_cast<int>(kSinglePrecisionDecades.size())) {
    lower = static_cast<double>(kSinglePrecisionTenths[static_cast<std::size_t>(digits - 1)]);
    upper = static_cast<double>(kSinglePrecisionDecades[static_cast<std::size_t>(digits)]);
  } else {
    lower = static_cast<double>(std::pow(10.0f, static_cast<float>(1 - digits)));
    upper = static_cast<double>(std::pow(10.0f, static_cast<float>(digits)));
  }
  if (a > lower && a < upper) {
    int k = static_cast<int>(std::log10(a));
    if (k < 0) k -= 1;
    const int decimals = digits - k;
    if (decimals <= digits + 2) return {true, decimals < 0 ? 0 : decimals, value};
  }
  return {false, digits, value};
}

// ---- the shortest form -----------------------------------------------------------
//
// The values a run writes in the shortest form are mostly those of its input
// echoed, decimals of few digits. A value whose shortest digits are 14 or
// fewer is the value rounded to 14 significant digits, when that decimal
// reads back to it: a double's interval of reals that round to it is
// narrower than half a step of 14 digits, so a shorter decimal inside it is
// that same rounding (with zeros after it), and no other of as few digits lies
// inside. Any other value takes the standard library's conversion.

// Lays out the `count` (1 .. 14) digits at `text` (the first not zero, then
// zeros to its 32nd character), the first of power `decade` (-9 .. 13), as the
// standard library's shortest form does: the fixed form unless the exponent
// form is shorter. The pieces are moved in blocks of a fixed size, within the
// kFreeRealRoom characters of `out` and the 32 of `text`: a copy of a varying
// length of a few characters costs as much as finding the digits.
char* lay_out_free_real(char* out, bool negative, const char* text, int count, int decade) {
  char* p = out;
  *p = '-';
  p += negative ? 1 : 0;
  const int exponent_length = (count > 1 ? count + 1 : 1) + 4;
  const int fixed_length =
      decade >= 0 ? (count > decade + 1 ? count + 1 : decade + 1) : count + 1 - decade;
  if (fixed_length <= exponent_length) {
    if (decade < 0) {
      // 0.000ddd: at most three zeros after the point, else the exponent
      // form is shorter.
      std::memcpy(p, "0.000", 5);
      std::memcpy(p + 1 - decade, text, 16);
    } else if (count <= decade + 1) {
      std::memcpy(p, text, 16);  // ddd000
    } else {
      // dd.ddd
      std::memcpy(p, text, 16);
      p[decade + 1] = '.';
      std::memcpy(p + decade + 2, text + decade + 1, 16);
    }
    return p + fixed_length;
  }
  // d.dddE-xx
  p[0] = text[0];
  p[1] = '.';
  std::memcpy(p + 2, text + 1, 16);
  p += count > 1 ? count + 1 : 1;
  const int shown = decade < 0 ? -decade : decade;
  p[0] = 'E';
  p[1] = decade < 0 ? '-' : '+';
  std::memcpy(p + 2, &kDigitPairs[2 * static_cast<std::size_t>(shown)], 2);
  return p + 4;
}

// The shortest form of a value of 14 or fewer shortest digits, for
// magnitudes whose decade the binary exponent tells to lie within
// 10^-9 .. 10^13, where the powers of the product and of the read back are
// exact or within the table; null, with nothing written, for any other value.
char* quick_free_real(char* out, double value) {
  constexpr int kDigits = 14;
  const auto bits = bits_as<std::uint64_t>(value);
  const int estimate = floor_log10_pow2(static_cast<int>((bits >> 52) & 0x7FF) - 1023);
  if (estimate < -9 || estimate > 12) return nullptr;
  const double magnitude = std::fabs(value);
  const int decade = estimate + (magnitude >= scale_power(estimate + 1) ? 1 : 0);
  const int last = decade - (kDigits - 1);  // -22 .. 0
  // Below 10^15 (the decade is never guessed more than one too low), so below
  // 2^52, where adding 2^52 rounds it to the nearest whole number and the
  // distance to that number is exact.
  const double scaled = magnitude * scale_power(-last);
  const double nearest = (scaled + 0x1p52) - 0x1p52;
  // A decimal of 14 or fewer digits makes a whole number within the error of
  // the product (four times that here).
  if (std::fabs(scaled - nearest) > scaled * 0x1p-50) return nullptr;
  // The read back: a whole number below 2^53 divided by an exact power of
  // ten is one correctly rounded quotient.
  if (nearest / scale_power(-last) != magnitude) return nullptr;
  auto digits = static_cast<std::uint64_t>(nearest);
  // Fourteen digits, as the decade makes them, else a rounding into the next.
  if (digits < kPowersOfTen[kDigits - 1] || digits >= kPowersOfTen[kDigits]) return nullptr;
  // The zeros that end them go: eight, four, two, one at a time.
  int count = kDigits;
  const auto drop_zeros = [&](std::uint64_t unit, int zeros) {
    if (digits % unit == 0) {
      digits /= unit;
      count -= zeros;
    }
  };
  drop_zeros(100000000, 8);
  drop_zeros(10000, 4);
  drop_zeros(100, 2);
  drop_zeros(10, 1);
  char text[32];
  std::memset(text, '0', sizeof text);
  write_digits(text, digits, count);
  return lay_out_free_real(out, std::signbit(value), text, count, decade);
}

}  // namespace

char* write_free_real(char* out, double value) {
  if (char* end = quick_free_real(out, value)) return end;
  char* end = shortest_chars(out, out + kFreeRealRoom, value);
  // Upper-case exponent letter, as a Fortran-style free-format read expects.
  for (char* p = out; p != end; ++p) {
    if (*p == 'e') *p = 'E';
  }
  return end;
}

char* write_integer_field(char* out, int width, long long value) {
  require(width >= 1, "an integer field needs a positive width");
  return integer_field(out, width, value);
}

char* write_fixed_field(char* out, int width, int decimals, double value) {
  check_fixed_form(width, decimals);
  require(width >= 1, "a fixed field needs a positive width");
  return fixed_field(out, width, decimals, value);
}

char* write_exponent_field(char* out, int width, int decimals, double value) {
  check_exponent_form(width, decimals, false);
  return exponent_field(out, width, decimals, value, false, 'E');
}

char* write_scientific_field(char* out, int width, int decimals, double value) {
  // The report's results tables (three and four decimals) first; a negative
  // width or decimal count goes on to be refused.
  const auto columns = static_cast<std::size_t>(width);
  char* end = nullptr;
  if (decimals == 3) {
    end = quick_scientific_field<4>(out, columns, value);
  } else if (decimals == 4) {
    end = quick_scientific_field<5>(out, columns, value);
  }
  if (end != nullptr) return end;
  check_exponent_form(width, decimals, true);
  return exponent_field(out, width, decimals, value, true, 'E');
}

char* write_real_field(char* out, int width, int digits, double value) {
  check_write_real(width, digits);
  const RealForm form = write_real_form(digits, value);
  return form.fixed ? fixed_field(out, width, form.decimals, form.value)
                    : exponent_field(out, width, form.decimals, form.value, true, 'E');
}

void append_integer(std::string& line, int width, long long value) {
  require(width >= 0, "integer form needs a width");
  char buffer[kSmallBuffer];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  place(line, width, false,
        std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

void append_integer_zero_filled(std::string& line, int width, long long value) {
  require(width >= 1, "zero-filled integer form needs a positive width");
  const auto columns = static_cast<std::size_t>(width);
  // Iw.w leaves no column for a sign.
  if (value < 0) {
    line.append(columns, '*');
    return;
  }
  char buffer[kSmallBuffer];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  const auto length = static_cast<std::size_t>(result.ptr - buffer);
  if (length > columns) {
    line.append(columns, '*');
    return;
  }
  line.append(columns - length, '0');
  line.append(buffer, length);
}

void append_fixed(std::string& line, int width, int decimals, double value) {
  check_fixed_form(width, decimals);
  if (!std::isfinite(value)) {
    place(line, width, !std::isnan(value) && std::signbit(value),
          non_finite_word(static_cast<std::size_t>(width), value));
    return;
  }
  const bool negative = std::signbit(value);
  const FixedBody body(std::fabs(value), decimals);
  place(line, width, negative, body.in(width, negative));
}

void append_exponent(std::string& line, int width, int decimals, double value) {
  check_exponent_form(width, decimals, false);
  append_field(line, width,
               [&](char* out) { exponent_field(out, width, decimals, value, false, 'E'); });
}

void append_scientific(std::string& line, int width, int decimals, double value) {
  check_exponent_form(width, decimals, true);
  append_field(line, width,
               [&](char* out) { write_scientific_field(out, width, decimals, value); });
}

void append_d_exponent(std::string& line, int width, int decimals, double value) {
  check_exponent_form(width, decimals, false);
  append_field(line, width,
               [&](char* out) { exponent_field(out, width, decimals, value, false, 'D'); });
}

void append_logical(std::string& line, int width, bool value) {
  require(width >= 1, "logical form needs a positive width");
  line.append(static_cast<std::size_t>(width - 1), ' ');
  line += value ? 'T' : 'F';
}

void append_write_real(std::string& line, int width, int digits, double value) {
  check_write_real(width, digits);
  append_field(line, width, [&](char* out) { write_real_field(out, width, digits, value); });
}

void append_free_real(std::string& line, double value) {
  char buffer[kFreeRealRoom];
  line.append(buffer, static_cast<std::size_t>(write_free_real(buffer, value) - buffer));
}

std::string format_integer(int width, long long value) {
  std::string out;
  append_integer(out, width, value);
  return out;
}

std::string format_integer_zero_filled(int width, long long value) {
  std::string out;
  append_integer_zero_filled(out, width, value);
  return out;
}

std::string format_fixed(int width, int decimals, double value) {
  std::string out;
  append_fixed(out, width, decimals, value);
  return out;
}

std::string format_exponent(int width, int decimals, double value) {
  std::string out;
  append_exponent(out, width, decimals, value);
  return out;
}

std::string format_scientific(int width, int decimals, double value) {
  std::string out;
  append_scientific(out, width, decimals, value);
  return out;
}

std::string format_d_exponent(int width, int decimals, double value) {
  std::string out;
  append_d_exponent(out, width, decimals, value);
  return out;
}

std::string format_logical(int width, bool value) {
  std::string out;
  append_logical(out, width, value);
  return out;
}

std::string format_write_real(int width, int digits, double value) {
  std::string out;
  append_write_real(out, width, digits, value);
  return out;
}

std::string format_free_real(double value) {
  std::string out;
  append_free_real(out, value);
  return out;
}

}  // namespace lumbor::common
