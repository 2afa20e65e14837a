#include "common/format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace lumbor::common {

namespace {

// Room for the longest integer and the longest shortest-form real.
constexpr std::size_t kSmallBuffer = 64;
// The integer digits of the largest double in fixed form, plus sign and point.
constexpr std::size_t kFixedIntegerRoom = 312;

// Exact integer arithmetic on the binary value of a double: its 53-bit
// significand times a power of five fits in 128 bits up to 5^27.
__extension__ typedef unsigned __int128 Wide;
constexpr int kLargestPowerOfFive = 27;
constexpr int kLargestPowerOfTen = 19;  // the last that fits in 64 bits

constexpr auto kPowersOfFive = [] {
  std::array<std::uint64_t, kLargestPowerOfFive + 1> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();
constexpr auto kPowersOfTen = [] {
  std::array<std::uint64_t, kLargestPowerOfTen + 1> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// Powers of ten 10^0 .. 10^22, exact as doubles: a value at or above one of
// them lies in its decade or above. The decade is never guessed too high,
// since 0.ddd rounding up to 1.000 is only then told apart from the right one.
constexpr int kExactDecades = 22;
constexpr auto kDecades = [] {
  std::array<double, kExactDecades + 1> p{};
  p[0] = 1.0;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10.0;
  return p;
}();

// The single-precision powers of ten 10^0 .. 10^10 and 10^0 .. 10^-10 that
// bound the fixed form of the value writer, as the nearest floats.
constexpr std::array<float, 11> kSinglePrecisionDecades = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                           1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr std::array<float, 11> kSinglePrecisionTenths = {1e0f,  1e-1f, 1e-2f, 1e-3f, 1e-4f, 1e-5f,
                                                          1e-6f, 1e-7f, 1e-8f, 1e-9f, 1e-10f};

// |x| * 10^power rounded to the nearest integer, an exact tie to the even
// one, worked out exactly from the binary value of x (x = m * 2^e). False when
// the power or the result lies beyond this arithmetic; the caller then takes
// the general (slower) route, which gives the same digits.
bool scaled_integer(double magnitude, int power, std::uint64_t& out) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased = static_cast<int>(bits >> 52);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  if (power > kLargestPowerOfFive || -power > kLargestPowerOfFive) return false;
  // x * 10^power = numerator * 2^shift / denominator.
  Wide numerator = m;
  Wide denominator = 1;
  if (power >= 0) {
    numerator *= kPowersOfFive[static_cast<std::size_t>(power)];
  } else {
    denominator = kPowersOfFive[static_cast<std::size_t>(-power)];
  }
  const int shift = e + power;
  if (shift >= 0) {
    if (shift >= 127 || (numerator >> (127 - shift)) != 0) return false;
    numerator <<= shift;
  } else if (denominator == 1) {
    // A power of two below: the quotient is a shift, the remainder its low bits.
    const int t = -shift;
    if (t >= 127) {  // numerator < 2^116: below one half
      out = 0;
      return true;
    }
    Wide quotient = numerator >> t;
    const Wide remainder = numerator - (quotient << t);
    const Wide half = Wide{1} << (t - 1);
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
    if (quotient > UINT64_MAX) return false;
    out = static_cast<std::uint64_t>(quotient);
    return true;
  } else {
    const int t = -shift;
    if (t > 64) return false;  // 5^27 < 2^63: the shifted denominator stays below 2^127
    denominator <<= t;
  }
  if (denominator == 1) {
    if (numerator > UINT64_MAX) return false;
    out = static_cast<std::uint64_t>(numerator);
    return true;
  }
  // Mostly both fit in 64 bits, where division is several times cheaper.
  Wide quotient =
      numerator <= UINT64_MAX && denominator <= UINT64_MAX
          ? Wide{static_cast<std::uint64_t>(numerator) / static_cast<std::uint64_t>(denominator)}
          : numerator / denominator;
  const Wide twice_remainder = (numerator - quotient * denominator) * 2;
  if (twice_remainder > denominator || (twice_remainder == denominator && (quotient & 1) != 0)) {
    ++quotient;
  }
  if (quotient > UINT64_MAX) return false;
  out = static_cast<std::uint64_t>(quotient);
  return true;
}

// The `significant` rounded digits of magnitude (> 0, normal) and the decimal
// exponent of the first of them, by exact integer arithmetic. False when that
// arithmetic cannot reach the value.
bool exact_significant_digits(double magnitude, int significant, char* digits, int& exponent) {
  if (significant > kLargestPowerOfTen) return false;
  const auto biased = static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52);
  if (biased == 0) return false;
  // 2^e2 <= magnitude < 2^(e2+1) puts the decimal exponent at this estimate or
  // one above it; rounding up to the next decade also moves it one up. The
  // estimate never lies above the decade of the value.
  int k = static_cast<int>(std::floor((biased - 1023) * 0.30102999566398120));
  // The decade boundary inside the binary one, when it lies below the value.
  if (k + 1 >= 0 && k + 1 <= kExactDecades &&
      magnitude >= kDecades[static_cast<std::size_t>(k + 1)]) {
    ++k;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::uint64_t scaled = 0;
    if (!scaled_integer(magnitude, significant - 1 - k, scaled)) return false;
    if (scaled >= kPowersOfTen[static_cast<std::size_t>(significant)]) {
      ++k;
    } else if (scaled < kPowersOfTen[static_cast<std::size_t>(significant - 1)]) {
      --k;
    } else {
      std::to_chars(digits, digits + kLargestPowerOfTen + 1, scaled);
      exponent = k;
      return true;
    }
  }
  return false;
}

void asterisks(std::string& line, int width) { line.append(static_cast<std::size_t>(width), '*'); }

// Right-aligns `body` (and its sign) in `width` columns, or fills the field
// with asterisks when it does not fit. A width of 0 asks for the minimal width.
void place(std::string& line, int width, bool negative, std::string_view body) {
  const std::size_t length = body.size() + (negative ? 1 : 0);
  const std::size_t columns = width == 0 ? length : static_cast<std::size_t>(width);
  if (length > columns) {
    asterisks(line, width);
    return;
  }
  // The whole field in blanks at once, then the sign and the body over its end.
  line.append(columns, ' ');
  char* p = line.data() + (line.size() - length);
  if (negative) *p++ = '-';
  std::memcpy(p, body.data(), body.size());
}

void require(bool condition, const char* what) {
  if (!condition) throw std::invalid_argument(what);
}

// Infinities and NaNs are printed in words, as Fortran output does: "Infinity"
// when the field has room for it, "Inf" otherwise, "NaN" for not-a-number.
void non_finite(std::string& line, int width, double value) {
  if (std::isnan(value)) {
    if (width != 0 && width < 3) {
      asterisks(line, width);
    } else {
      place(line, width, false, "NaN");
    }
    return;
  }
  const bool negative = std::signbit(value);
  const int long_length = negative ? 9 : 8;
  place(line, width, negative, width == 0 || width >= long_length ? "Infinity" : "Inf");
}

// The exponent forms. `leading_digit` selects the 1P form (one digit
// before the point, `decimals` after it); otherwise the mantissa is 0.ddd with
// `decimals` significant digits. Exponents beyond two digits drop the letter
// and take three digits, as Fortran output does.
void exponent_form(std::string& line, int width, int decimals, double value, bool leading_digit,
                   char letter) {
  require(width >= 1, "exponent form needs a positive width");
  require(leading_digit ? decimals >= 0 : decimals >= 1, "exponent form needs decimals");
  if (!std::isfinite(value)) {
    non_finite(line, width, value);
    return;
  }

  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  const int significant = leading_digit ? decimals + 1 : decimals;
  const auto count = static_cast<std::size_t>(significant);

  // The rounded significant digits and the decimal exponent of the first one,
  // on the stack unless the decimal count is beyond any report's.
  char local[kSmallBuffer];
  std::string heap;
  char* digits = local;
  if (count + 16 > sizeof local) {
    heap.resize(count + 16);
    digits = heap.data();
  }
  int exponent = 0;
  if (magnitude == 0.0) {
    std::memset(digits, '0', count);
  } else if (!exact_significant_digits(magnitude, significant, digits, exponent)) {
    // to_chars writes d.ddde+xx; the digits are moved over the point.
    char* end = std::to_chars(digits, digits + count + 16, magnitude, std::chars_format::scientific,
                              significant - 1)
                    .ptr;
    const auto e = static_cast<std::size_t>(std::find(digits, end, 'e') - digits);
    int power = 0;
    std::from_chars(digits + e + 2, end, power);
    exponent = digits[e + 1] == '-' ? -power : power;
    if (count > 1) std::memmove(digits + 1, digits + 2, count - 1);
  }
  // Fortran counts the exponent of 0.ddd one higher than that of d.dd.
  const int shown = leading_digit || magnitude == 0.0 ? exponent : exponent + 1;
  const int shown_magnitude = std::abs(shown);

  // Mantissa ("d." and d-1 digits, or "0." and d digits) and four exponent
  // characters; the zero before the point of 0.ddd is optional and goes when
  // space is short.
  const auto columns = static_cast<std::size_t>(width);
  const std::size_t sign = negative ? 1 : 0;
  std::size_t length = count + 2 + 4 - (leading_digit ? 1 : 0);
  const bool leading_zero = !leading_digit && length + sign <= columns;
  if (!leading_digit && !leading_zero) --length;
  if (length + sign > columns) {
    asterisks(line, width);
    return;
  }
  line.append(columns, ' ');
  char* p = line.data() + (line.size() - length - sign);
  if (negative) *p++ = '-';
  if (leading_digit) {
    *p++ = digits[0];
    *p++ = '.';
    std::memcpy(p, digits + 1, count - 1);
    p += count - 1;
  } else {
    if (leading_zero) *p++ = '0';
    *p++ = '.';
    std::memcpy(p, digits, count);
    p += count;
  }
  if (shown_magnitude <= 99) {
    *p++ = letter;
    *p++ = shown < 0 ? '-' : '+';
  } else {
    *p++ = shown < 0 ? '-' : '+';
    *p++ = static_cast<char>('0' + shown_magnitude / 100);
  }
  *p++ = static_cast<char>('0' + shown_magnitude / 10 % 10);
  *p = static_cast<char>('0' + shown_magnitude % 10);
}

// The digits of magnitude with `decimals` decimals ("0.05", "123.40", "7."),
// by exact integer arithmetic, written so that they end at `end`; the start,
// or nullptr when that arithmetic cannot reach the value.
char* exact_fixed_digits(double magnitude, int decimals, char* end) {
  std::uint64_t scaled = 0;
  if (!scaled_integer(magnitude, decimals, scaled)) return nullptr;
  char* p = end;
  if (decimals == 0) *--p = '.';  // Fw.0 still shows the point
  for (int i = 0; i < decimals; ++i) {
    *--p = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  }
  if (decimals > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  } while (scaled != 0);
  return p;
}

}  // namespace

void append_integer(std::string& line, int width, long long value) {
  require(width >= 0, "integer form needs a width");
  char buffer[kSmallBuffer];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  place(line, width, false,
        std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

void append_integer_zero_filled(std::string& line, int width, long long value) {
  require(width >= 1, "zero-filled integer form needs a positive width");
  // Iw.w leaves no column for a sign.
  if (value < 0) {
    asterisks(line, width);
    return;
  }
  char buffer[kSmallBuffer];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  const auto length = static_cast<std::size_t>(result.ptr - buffer);
  const auto columns = static_cast<std::size_t>(width);
  if (length > columns) {
    asterisks(line, width);
    return;
  }
  line.append(columns - length, '0');
  line.append(buffer, length);
}

void append_fixed(std::string& line, int width, int decimals, double value) {
  require(width >= 0 && decimals >= 0, "fixed form needs a width and decimals");
  if (!std::isfinite(value)) {
    non_finite(line, width, value);
    return;
  }

  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  char local[kFixedIntegerRoom + 64];
  std::string heap;
  char* buffer = exact_fixed_digits(magnitude, decimals, local + sizeof local);
  std::size_t length = 0;
  if (buffer != nullptr) {
    length = static_cast<std::size_t>(local + sizeof local - buffer);
  } else {
    buffer = local;
    const std::size_t room = kFixedIntegerRoom + static_cast<std::size_t>(decimals) + 2;
    if (room > sizeof local) {
      heap.resize(room);
      buffer = heap.data();
    }
    // to_chars rounds the exact binary value to nearest, an exact tie to the
    // even digit, which is what Fortran output gives.
    char* end =
        std::to_chars(buffer, buffer + room, magnitude, std::chars_format::fixed, decimals).ptr;
    if (decimals == 0) *end++ = '.';  // Fw.0 still shows the point
    length = static_cast<std::size_t>(end - buffer);
  }
  std::string_view body(buffer, length);

  // The zero before the point is dropped when the field is too narrow for it
  // (and always in the minimal width), but never when it is the only digit.
  if (decimals > 0 && body[0] == '0' &&
      (width == 0 || body.size() + (negative ? 1 : 0) > static_cast<std::size_t>(width))) {
    body.remove_prefix(1);
  }
  place(line, width, negative, body);
}

void append_exponent(std::string& line, int width, int decimals, double value) {
  exponent_form(line, width, decimals, value, false, 'E');
}

void append_scientific(std::string& line, int width, int decimals, double value) {
  exponent_form(line, width, decimals, value, true, 'E');
}

void append_d_exponent(std::string& line, int width, int decimals, double value) {
  exponent_form(line, width, decimals, value, false, 'D');
}

void append_logical(std::string& line, int width, bool value) {
  require(width >= 1, "logical form needs a positive width");
  line.append(static_cast<std::size_t>(width - 1), ' ');
  line += value ? 'T' : 'F';
}

void append_write_real(std::string& line, int width, int digits, double value) {
  require(width >= 1 && digits >= 1, "write real needs a positive width and digit count");
  if (value == 0.0 || std::fabs(value) < 1e-50) {
    append_fixed(line, width, digits, 0.0);
    return;
  }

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
    if (decimals > digits + 2) {
      append_scientific(line, width, digits, value);
    } else {
      append_fixed(line, width, decimals < 0 ? 0 : decimals, value);
    }
    return;
  }
  append_scientific(line, width, digits, value);
}

char* write_free_real(char* out, double value) {
  char* end = std::to_chars(out, out + kFreeRealRoom, value).ptr;
  // Upper-case exponent letter, as a Fortran-style free-format read expects.
  for (char* p = out; p != end; ++p) {
    if (*p == 'e') *p = 'E';
  }
  return end;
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
