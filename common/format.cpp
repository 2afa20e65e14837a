#include "common/format.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace lumbor::common {

namespace {

// Room for the longest integer and the longest shortest-form real.
constexpr std::size_t kSmallBuffer = 64;
// The integer digits of the largest double in fixed form, plus sign and point.
constexpr std::size_t kFixedIntegerRoom = 312;

std::string asterisks(int width) {
  return std::string(static_cast<std::size_t>(width), '*');
}

// Right-aligns `body` (and its sign) in `width` columns, or fills the field
// with asterisks when it does not fit. A width of 0 asks for the minimal width.
std::string place(int width, bool negative, std::string_view body) {
  const std::size_t length = body.size() + (negative ? 1 : 0);
  if (width == 0) {
    std::string out;
    out.reserve(length);
    if (negative) out += '-';
    out += body;
    return out;
  }
  const auto columns = static_cast<std::size_t>(width);
  if (length > columns) return asterisks(width);
  std::string out(columns - length, ' ');
  if (negative) out += '-';
  out += body;
  return out;
}

void require(bool condition, const char* what) {
  if (!condition) throw std::invalid_argument(what);
}

// Infinities and NaNs are printed in words, as Fortran output does: "Infinity"
// when the field has room for it, "Inf" otherwise, "NaN" for not-a-number.
std::string non_finite(int width, double value) {
  if (std::isnan(value)) {
    return width == 0
               ? std::string("NaN")
               : (width < 3 ? asterisks(width) : place(width, false, "NaN"));
  }
  const bool negative = std::signbit(value);
  const int long_length = negative ? 9 : 8;
  if (width == 0 || width >= long_length)
    return place(width, negative, "Infinity");
  return place(width, negative, "Inf");
}

// The exponent forms. `leading_digit` selects the 1P form (one digit
// before the point, `decimals` after it); otherwise the mantissa is 0.ddd with
// `decimals` significant digits. Exponents beyond two digits drop the letter
// and take three digits, as Fortran output does.
std::string exponent_form(int width, int decimals, double value,
                          bool leading_digit, char letter) {
  require(width >= 1, "exponent form needs a positive width");
  require(leading_digit ? decimals >= 0 : decimals >= 1,
          "exponent form needs decimals");
  if (!std::isfinite(value)) return non_finite(width, value);

  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  const int significant = leading_digit ? decimals + 1 : decimals;

  // The rounded significant digits and the decimal exponent of the first one.
  std::string digits;
  int exponent = 0;
  if (magnitude == 0.0) {
    digits.assign(static_cast<std::size_t>(significant), '0');
  } else {
    const std::size_t room = static_cast<std::size_t>(significant) + 16;
    std::string buffer(room, '\0');
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + room, magnitude,
                      std::chars_format::scientific, significant - 1);
    const std::string_view text(
        buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t e = text.find('e');
    digits.reserve(static_cast<std::size_t>(significant));
    for (std::size_t i = 0; i < e; ++i) {
      if (text[i] != '.') digits += text[i];
    }
    int power = 0;
    std::from_chars(text.data() + e + 2, text.data() + text.size(), power);
    exponent = text[e + 1] == '-' ? -power : power;
  }
  // Fortran counts the exponent of 0.ddd one higher than that of d.dd.
  const int shown = leading_digit || magnitude == 0.0 ? exponent : exponent + 1;
  const int shown_magnitude = std::abs(shown);

  std::string body;
  body.reserve(static_cast<std::size_t>(significant) + 8);
  if (leading_digit) {
    body += digits[0];
    body += '.';
    body.append(digits, 1);
  } else {
    body += "0.";
    body += digits;
  }
  if (shown_magnitude <= 99) {
    body += letter;
    body += shown < 0 ? '-' : '+';
    body += static_cast<char>('0' + shown_magnitude / 10);
    body += static_cast<char>('0' + shown_magnitude % 10);
  } else {
    body += shown < 0 ? '-' : '+';
    body += static_cast<char>('0' + shown_magnitude / 100);
    body += static_cast<char>('0' + shown_magnitude / 10 % 10);
    body += static_cast<char>('0' + shown_magnitude % 10);
  }

  // The zero before the point of 0.ddd is optional and goes when space is
  // short.
  std::string_view view(body);
  if (!leading_digit &&
      view.size() + (negative ? 1 : 0) > static_cast<std::size_t>(width)) {
    view.remove_prefix(1);
  }
  return place(width, negative, view);
}

}  // namespace

std::string format_integer(int width, long long value) {
  require(width >= 0, "integer form needs a width");
  char buffer[kSmallBuffer];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return place(
      width, false,
      std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

std::string format_integer_zero_filled(int width, long long value) {
  require(width >= 1, "zero-filled integer form needs a positive width");
  // Iw.w leaves no column for a sign.
  if (value < 0) return asterisks(width);
  char buffer[kSmallBuffer];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  const auto length = static_cast<std::size_t>(result.ptr - buffer);
  const auto columns = static_cast<std::size_t>(width);
  if (length > columns) return asterisks(width);
  std::string out(columns - length, '0');
  out.append(buffer, length);
  return out;
}

std::string format_fixed(int width, int decimals, double value) {
  require(width >= 0 && decimals >= 0, "fixed form needs a width and decimals");
  if (!std::isfinite(value)) return non_finite(width, value);

  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  const std::size_t room =
      kFixedIntegerRoom + static_cast<std::size_t>(decimals) + 2;
  char local[kFixedIntegerRoom + 64];
  std::string heap;
  char* buffer = local;
  if (room > sizeof local) {
    heap.resize(room);
    buffer = heap.data();
  }
  // to_chars rounds the exact binary value to nearest, an exact tie to the even
  // digit, which is what Fortran output gives.
  const auto result = std::to_chars(buffer, buffer + room, magnitude,
                                    std::chars_format::fixed, decimals);
  char* end = result.ptr;
  if (decimals == 0) *end++ = '.';  // Fw.0 still shows the point
  std::string_view body(buffer, static_cast<std::size_t>(end - buffer));

  // The zero before the point is dropped when the field is too narrow for it
  // (and always in the minimal width), but never when it is the only digit.
  if (decimals > 0 && body[0] == '0' &&
      (width == 0 ||
       body.size() + (negative ? 1 : 0) > static_cast<std::size_t>(width))) {
    body.remove_prefix(1);
  }
  return place(width, negative, body);
}

std::string format_exponent(int width, int decimals, double value) {
  return exponent_form(width, decimals, value, false, 'E');
}

std::string format_scientific(int width, int decimals, double value) {
  return exponent_form(width, decimals, value, true, 'E');
}

std::string format_d_exponent(int width, int decimals, double value) {
  return exponent_form(width, decimals, value, false, 'D');
}

std::string format_logical(int width, bool value) {
  require(width >= 1, "logical form needs a positive width");
  std::string out(static_cast<std::size_t>(width - 1), ' ');
  out += value ? 'T' : 'F';
  return out;
}

std::string format_write_real(int width, int digits, double value) {
  require(width >= 1 && digits >= 1,
          "write real needs a positive width and digit count");
  if (value == 0.0 || std::fabs(value) < 1e-50)
    return format_fixed(width, digits, 0.0);

  const double a = std::fabs(value);
  // The range bounds are single-precision powers of ten: 1e-4f, for instance,
  // lies just below 1e-4.
  const double lower =
      static_cast<double>(std::pow(10.0f, static_cast<float>(1 - digits)));
  const double upper =
      static_cast<double>(std::pow(10.0f, static_cast<float>(digits)));
  if (a > lower && a < upper) {
    int k = static_cast<int>(std::log10(a));
    if (k < 0) k -= 1;
    const int decimals = digits - k;
    if (decimals > digits + 2) return format_scientific(width, digits, value);
    return format_fixed(width, decimals < 0 ? 0 : decimals, value);
  }
  return format_scientific(width, digits, value);
}

std::string format_free_real(double value) {
  char buffer[kSmallBuffer];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string out(buffer, static_cast<std::size_t>(result.ptr - buffer));
  // Upper-case exponent letter, as a Fortran-style free-format read expects.
  for (char& c : out) {
    if (c == 'e') c = 'E';
  }
  return out;
}

}  // namespace lumbor::common
