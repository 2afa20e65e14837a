#pragma once
// Conversions between doubles and their decimal text for the standard
// libraries that lack the floating-point forms of <charconv> (the one the
// WebAssembly build of the engine is compiled with). Each gives the same
// characters as the standard conversion it stands in for: the shortest form
// that reads back to the same double, the fixed and exponent forms with a
// number of decimals (correctly rounded from the exact binary value, by the C
// library's printf), and the reading of a decimal (by the fast_float library,
// header-only). Where the standard library has them, the number forms use
// the standard conversions and these are only held to them by the tests.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#if __has_include(<fast_float/fast_float.h>)
#include <fast_float/fast_float.h>
#define LUMBOR_HAS_FAST_FLOAT 1
#endif

namespace lumbor::common {

// The bits of a value as another type of the same size (std::bit_cast).
template <class To, class From>
constexpr To bits_as(const From& value) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, value);
}

namespace real_text {

// printf's text of `value` in `form` ("%.*e" or "%.*f") copied to
// [first, last); null when it does not fit.
inline char* printed(char* first, char* last, const char* form, int decimals, double value) {
  const int length = std::snprintf(nullptr, 0, form, decimals, value);
  if (length < 0 || length > last - first) return nullptr;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), form, decimals, value);
  std::memcpy(first, text.data(), static_cast<std::size_t>(length));
  return first + length;
}

// d.ddde+XX with `decimals` digits after the point, as to_chars(scientific, decimals).
inline char* scientific(char* first, char* last, double value, int decimals) {
  return printed(first, last, "%.*e", decimals, value);
}

// The fixed form with `decimals` digits after the point, as to_chars(fixed, decimals).
inline char* fixed(char* first, char* last, double value, int decimals) {
  return printed(first, last, "%.*f", decimals, value);
}

// The shortest text that reads back as `value`, laid out as to_chars(value)
// lays it out: the fixed form unless the exponent form is shorter; of the
// shortest digit strings that read back, the nearest to the value.
inline char* shortest(char* first, char* last, double value) {
  std::string text;
  if (std::isnan(value)) {
    text = std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-inf" : "inf";
  } else if (value == 0.0) {
    text = std::signbit(value) ? "-0" : "0";
  } else {
    const double magnitude = std::fabs(value);
    char sci[40];
    std::string digits;
    int power = 0;
    for (int count = 1; count <= 17 && digits.empty(); ++count) {
      std::snprintf(sci, sizeof sci, "%.*e", count - 1, magnitude);
      // The correctly rounded digits, and the next ones up: where the value
      // is a power of two its interval is narrower below than above, and the
      // nearest digits may fall outside it while the next ones up read back.
      std::string mantissa(1, sci[0]);
      const char* e = std::strchr(sci, 'e');
      if (count > 1) mantissa.append(sci + 2, static_cast<std::size_t>(e - sci - 2));
      const int exponent = std::atoi(e + 1);
      for (int step = 0; step < 2 && digits.empty(); ++step) {
        std::string candidate = mantissa;
        int candidate_power = exponent;
        if (step == 1) {
          std::size_t i = candidate.size();
          while (i > 0 && candidate[i - 1] == '9') candidate[--i] = '0';
          if (i == 0) {
            candidate.insert(candidate.begin(), '1');
            candidate.pop_back();
            ++candidate_power;
          } else {
            ++candidate[i - 1];
          }
        }
        const std::string reread = candidate + "e" + std::to_string(candidate_power - count + 1);
        if (std::strtod(reread.c_str(), nullptr) == magnitude) {
          digits = candidate;
          power = candidate_power;
        }
      }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const auto n = static_cast<int>(digits.size());
    // The exponent form: d[.ddd]e+XX with at least two exponent digits.
    std::string exp_form = digits.substr(0, 1);
    if (n > 1) exp_form += "." + digits.substr(1);
    char exponent_text[16];
    std::snprintf(exponent_text, sizeof exponent_text, "e%c%02d", power < 0 ? '-' : '+',
                  power < 0 ? -power : power);
    exp_form += exponent_text;
    // The fixed form of the same digits.
    std::string fixed_form;
    if (power >= n - 1) {
      // A whole number is written with all the digits of its exact value, as
      // printf's fixed form writes it.
      char whole[320];
      std::snprintf(whole, sizeof whole, "%.0f", magnitude);
      fixed_form = whole;
    } else if (power >= 0) {
      fixed_form = digits.substr(0, static_cast<std::size_t>(power + 1)) + "." +
                   digits.substr(static_cast<std::size_t>(power + 1));
    } else {
      fixed_form = "0." + std::string(static_cast<std::size_t>(-power - 1), '0') + digits;
    }
    text = (std::signbit(value) ? "-" : "") +
           (fixed_form.size() <= exp_form.size() ? fixed_form : exp_form);
  }
  if (static_cast<std::ptrdiff_t>(text.size()) > last - first) return nullptr;
  std::memcpy(first, text.data(), text.size());
  return first + text.size();
}

#ifdef LUMBOR_HAS_FAST_FLOAT
// Reads a decimal in the general form as from_chars does: a value beyond the
// largest double, or one that is not zero but reads as zero, is out of range
// and leaves `value` as it was.
inline std::from_chars_result read(const char* first, const char* last, double& value) {
  double read_value = 0.0;
  const auto result = fast_float::from_chars(first, last, read_value, fast_float::chars_format::general);
  if (result.ec != std::errc()) return {result.ptr, result.ec};
  if (std::isinf(read_value)) return {result.ptr, std::errc::result_out_of_range};
  if (read_value == 0.0) {
    for (const char* p = first; p != result.ptr && *p != 'e' && *p != 'E'; ++p) {
      if (*p >= '1' && *p <= '9') return {result.ptr, std::errc::result_out_of_range};
    }
  }
  value = read_value;
  return {result.ptr, std::errc()};
}
#endif

}  // namespace real_text

// The conversions the number forms use: the standard ones where the library
// has them.
#if defined(__cpp_lib_to_chars)
inline char* shortest_chars(char* first, char* last, double value) {
  return std::to_chars(first, last, value).ptr;
}
inline char* scientific_chars(char* first, char* last, double value, int decimals) {
  return std::to_chars(first, last, value, std::chars_format::scientific, decimals).ptr;
}
inline char* fixed_chars(char* first, char* last, double value, int decimals) {
  return std::to_chars(first, last, value, std::chars_format::fixed, decimals).ptr;
}
inline std::from_chars_result read_chars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value, std::chars_format::general);
}
#else
inline char* shortest_chars(char* first, char* last, double value) {
  return real_text::shortest(first, last, value);
}
inline char* scientific_chars(char* first, char* last, double value, int decimals) {
  return real_text::scientific(first, last, value, decimals);
}
inline char* fixed_chars(char* first, char* last, double value, int decimals) {
  return real_text::fixed(first, last, value, decimals);
}
inline std::from_chars_result read_chars(const char* first, const char* last, double& value) {
  return real_text::read(first, last, value);
}
#endif

}  // namespace lumbor::common
