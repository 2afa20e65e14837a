// The report's number forms. Every expected string below is what Fortran
// formatted output (gfortran on the build machine) writes for the same edit
// descriptor and value; the descriptor is given in each case's name.
#include "common/format.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/allocation_counter.h"

namespace lumbor::common {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct IntegerCase {
  const char* name;
  int width;
  long long value;
  const char* expected;
};

TEST(FormatInteger, RightAlignedWithAsterisksWhenTooWide) {
  const IntegerCase cases[] = {
      {"I5 negative filling the field", 5, -1234, "-1234"},
      {"I5 sign does not fit", 5, -12345, "*****"},
      {"I5 zero", 5, 0, "    0"},
      {"I1 negative", 1, -1, "*"},
      {"I0 minimal width", 0, -42, "-42"},
      {"I20 most negative + 1", 20, -9223372036854775807LL,
       "-9223372036854775807"},
      {"I19 most negative + 1", 19, -9223372036854775807LL,
       "*******************"},
      // Written by hand: the most negative value must not overflow on its sign.
      {"I20 most negative", 20, LLONG_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_integer(c.width, c.value), c.expected) << c.name;
  }
}

TEST(FormatInteger, ZeroFilledHasNoRoomForASign) {
  const IntegerCase cases[] = {
      {"I5.5", 5, 42, "00042"},
      {"I5.5 zero", 5, 0, "00000"},
      {"I5.5 negative", 5, -3, "*****"},
      {"I5.5 too many digits", 5, 123456, "*****"},
      {"I2.2 day of month", 2, 7, "07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_integer_zero_filled(c.width, c.value), c.expected)
        << c.name;
  }
}

struct RealCase {
  const char* name;
  int width;
  int decimals;
  double value;
  const char* expected;
};

TEST(FormatFixed, MatchesFortranF) {
  const RealCase cases[] = {
      // The exact binary value is rounded; an exact tie goes to the even digit.
      {"F5.2 tie 0.125 down to even", 5, 2, 0.125, " 0.12"},
      {"F5.2 tie 0.375 up to even", 5, 2, 0.375, " 0.38"},
      {"F4.0 tie 2.5 to even", 4, 0, 2.5, "  2."},
      {"F5.2 0.005 lies above the tie", 5, 2, 0.005, " 0.01"},
      {"F5.2 0.015 lies below the tie", 5, 2, 0.015, " 0.01"},
      {"F10.4 negative", 10, 4, -1234.56789, "-1234.5679"},
      {"F5.2 zero", 5, 2, 0.0, " 0.00"},
      {"F5.2 negative zero", 5, 2, -0.0, "-0.00"},
      {"F5.2 negative rounding to zero", 5, 2, -0.001, "-0.00"},
      {"F8.0 negative rounding to zero", 8, 0, -0.4, "     -0."},
      {"F6.3 rounds up to the next decade", 6, 3, 9.9996, "10.000"},
      {"F5.3 next decade does not fit", 5, 3, 9.9996, "*****"},
      {"F6.3 negative next decade", 6, 3, -9.9996, "******"},
      {"F6.2 rounds up to 100", 6, 2, 99.995, "100.00"},
      {"F4.3 leading zero dropped", 4, 3, 0.5, ".500"},
      {"F5.3 negative, leading zero dropped", 5, 3, -0.5, "-.500"},
      {"F4.3 negative does not fit", 4, 3, -0.5, "****"},
      {"F2.1 zero without its leading zero", 2, 1, 0.0, ".0"},
      {"F1.0 the zero is the only digit", 1, 0, 0.0, "*"},
      {"F2.0 negative zero does not fit", 2, 0, -0.5, "**"},
      {"F0.3 minimal width", 0, 3, 0.5, ".500"},
      {"F0.2 minimal width negative", 0, 2, -123.456, "-123.46"},
      {"F10.2 too wide", 10, 2, 1e20, "**********"},
      {"F10.2 infinity", 10, 2, kInf, "  Infinity"},
      {"F10.2 minus infinity", 10, 2, -kInf, " -Infinity"},
      {"F8.2 minus infinity, short word", 8, 2, -kInf, "    -Inf"},
      {"F4.2 infinity, short word", 4, 2, kInf, " Inf"},
      {"F2.2 infinity does not fit", 2, 2, kInf, "**"},
      {"F2.2 NaN does not fit", 2, 2, kNaN, "**"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_fixed(c.width, c.decimals, c.value), c.expected) << c.name;
  }
}

TEST(FormatExponent, MatchesFortranEAndD) {
  const RealCase e_cases[] = {
      {"E10.3", 10, 3, 12.3, " 0.123E+02"},
      {"E10.3 negative", 10, 3, -12.3, "-0.123E+02"},
      {"E10.3 rounds up to the next decade", 10, 3, 9.9996, " 0.100E+02"},
      {"E10.3 rounds at the last digit", 10, 3, -0.0009995, "-0.999E-03"},
      {"E10.2 tie to even", 10, 2, 0.125, "  0.12E+00"},
      {"E10.3 zero", 10, 3, 0.0, " 0.000E+00"},
      {"E10.3 negative zero", 10, 3, -0.0, "-0.000E+00"},
      {"E9.3 leading zero fits", 9, 3, 1.0, "0.100E+01"},
      {"E8.3 leading zero dropped", 8, 3, 1.0, ".100E+01"},
      {"E9.3 negative, leading zero dropped", 9, 3, -1.0, "-.100E+01"},
      {"E8.3 negative does not fit", 8, 3, -1.0, "********"},
      {"E10.3 two-digit exponent -99", 10, 3, 1e-100, " 0.100E-99"},
      {"E10.3 exponent -98", 10, 3, 1e-99, " 0.100E-98"},
      {"E10.3 three-digit exponent", 10, 3, 1e100, " 0.100+101"},
      {"E10.3 rounding reaches exponent 100", 10, 3, 9.9996e98, " 0.100+100"},
      {"E10.3 negative three-digit exponent", 10, 3, -1e100, "-0.100+101"},
      {"E9.3 three-digit exponent, no leading zero needed", 9, 3, 1e100,
       "0.100+101"},
      {"E12.3 negative three-digit exponent", 12, 3, 1e-300, "   0.100-299"},
      {"E12.3 largest double", 12, 3, std::numeric_limits<double>::max(),
       "   0.180+309"},
      {"E10.3 smallest subnormal", 10, 3,
       std::numeric_limits<double>::denorm_min(), " 0.494-323"},
      {"E10.3 NaN", 10, 3, kNaN, "       NaN"},
  };
  for (const auto& c : e_cases) {
    EXPECT_EQ(format_exponent(c.width, c.decimals, c.value), c.expected)
        << c.name;
  }
  const RealCase d_cases[] = {
      {"D10.3", 10, 3, 12.3, " 0.123D+02"},
      {"D10.3 negative", 10, 3, -1e-5, "-0.100D-04"},
      {"D8.3 leading zero dropped", 8, 3, 1.0, ".100D+01"},
      {"D10.3 three-digit exponent drops the letter", 10, 3, 1e100,
       " 0.100+101"},
  };
  for (const auto& c : d_cases) {
    EXPECT_EQ(format_d_exponent(c.width, c.decimals, c.value), c.expected)
        << c.name;
  }
}

TEST(FormatScientific, MatchesFortran1PE) {
  const RealCase cases[] = {
      {"1PE10.3", 10, 3, 12.3, " 1.230E+01"},
      {"1PE10.3 rounds up to the next decade", 10, 3, 9.9996, " 1.000E+01"},
      {"1PE13.5 negative", 13, 5, -0.0012, " -1.20000E-03"},
      {"1PE10.3 negative zero", 10, 3, -0.0, "-0.000E+00"},
      {"1PE15.4 zero", 15, 4, 0.0, "     0.0000E+00"},
      {"1PE12.3 negative zero", 12, 3, -0.0, "  -0.000E+00"},
      {"1PE10.3 smallest normal", 10, 3, 2.2250738585072014e-308, " 2.225-308"},
      {"1PE10.1 tie to even", 10, 1, 0.125, "   1.2E-01"},
      {"1PE9.0 no decimals", 9, 0, 5.5, "   6.E+00"},
      {"1PE10.3 three-digit exponent", 10, 3, 1e100, " 1.000+100"},
      {"1PE10.3 exponent -99", 10, 3, 9.9996e-100, " 1.000E-99"},
      {"1PE10.3 exponent -100", 10, 3, 9.9996e-101, " 1.000-100"},
      {"1PE9.3 the leading digit is never dropped", 9, 3, -12.3, "*********"},
      {"1PE10.3 minus infinity", 10, 3, -kInf, " -Infinity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_scientific(c.width, c.decimals, c.value), c.expected)
        << c.name;
  }
}

TEST(FormatLogical, BlanksThenTOrF) {
  EXPECT_EQ(format_logical(1, true), "T");
  EXPECT_EQ(format_logical(3, false), "  F");
}

struct WriteRealCase {
  const char* name;
  int width;
  int digits;
  double value;
  const char* expected;
};

// Expected strings: the form the value writer chooses (worked out by hand in
// each name), as Fortran writes it.
TEST(FormatWriteReal, ChoosesFixedOrExponentForm) {
  const WriteRealCase cases[] = {
      {"123.5: k = 2, F13.3", 13, 5, 123.5, "      123.500"},
      {"-123.5: k = 2, F13.3", 13, 5, -123.5, "     -123.500"},
      {"0.5: log10 truncates to 0, F13.5", 13, 5, 0.5, "      0.50000"},
      {"1.0: k = 0, F13.5", 13, 5, 1.0, "      1.00000"},
      {"0.1: k = -2, d = 7 = n + 2, F13.7", 13, 5, 0.1, "    0.1000000"},
      {"-0.09: k = -2, F13.7", 13, 5, -0.09, "   -0.0900000"},
      {"0.0100001: k = -2, F13.7", 13, 5, 0.0100001, "    0.0100001"},
      {"0.01: k = -3, d = 8 > 7, 1PE13.5", 13, 5, 0.01, "  1.00000E-02"},
      {"0.0012: k = -3, 1PE13.5", 13, 5, 0.0012, "  1.20000E-03"},
      {"99999.4: k = 4, F14.1", 14, 5, 99999.4, "       99999.4"},
      {"100000: not below 10^5, 1PE14.5", 14, 5, 100000.0, "   1.00000E+05"},
      {"250000: above the range, 1PE13.5", 13, 5, 250000.0, "  2.50000E+05"},
      {"zero: F13.5 of 0", 13, 5, 0.0, "      0.00000"},
      {"negative zero: F13.5 of 0", 13, 5, -0.0, "      0.00000"},
      {"1e-60: below 1e-50, F13.5 of 0", 13, 5, 1e-60, "      0.00000"},
      {"-1e-51: below 1e-50, F13.5 of 0", 13, 5, -1e-51, "      0.00000"},
      {"123.5 in 5 columns: F5.3 does not fit", 5, 5, 123.5, "*****"},
      // The bounds are single precision: 0.1f lies above 0.1000000001, so the
      // value is out of range (double bounds would give F13.2 "0.10").
      {"0.1000000001, n = 2: below 0.1f, 1PE13.2", 13, 2, 0.1000000001,
       "     1.00E-01"},
      // 1e11f = 99999997952 (double bounds would give F18.1).
      {"99999999000, n = 11: above 1e11f, 1PE18.11", 18, 11, 99999999000.0,
       " 9.99999990000E+10"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_write_real(c.width, c.digits, c.value), c.expected)
        << c.name;
  }
}

// At and beside the single-precision bounds of the fixed range, for every
// digit count a report may ask for: the bounds worked out here with
// single-precision pow, the form told by its exponent letter.
TEST(FormatWriteReal, FixedRangeEndsAtTheSinglePrecisionBounds) {
  for (int n = 1; n <= 14; ++n) {
    const double lower = static_cast<double>(std::pow(10.0f, static_cast<float>(1 - n)));
    const double upper = static_cast<double>(std::pow(10.0f, static_cast<float>(n)));
    for (const double x : {lower, std::nextafter(lower, 0.0), std::nextafter(lower, 2.0), upper,
                           std::nextafter(upper, 0.0), std::nextafter(upper, 1e300)}) {
      int k = static_cast<int>(std::log10(x));
      if (k < 0) k -= 1;
      const bool fixed = x > lower && x < upper && n - k <= n + 2;
      const std::string field = format_write_real(40, n, x);
      EXPECT_EQ(field.find('E') == std::string::npos, fixed)
          << "n = " << n << ", value " << x << ": " << field;
    }
  }
}

TEST(FormatFreeReal, ShortestFormThatReadsBack) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {2.0, "2"},
      {-0.5, "-0.5"},
      {0.1, "0.1"},
      {1e-5, "1E-05"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e300, "1E+300"},
      {0.0, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_free_real(c.value), c.expected) << c.expected;
  }
  // Reading the text back gives the same bits.
  const double samples[] = {0.1 + 0.2,
                            -1234.5678901234567,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            6.02214076e23,
                            -2.5e-10};
  for (const double x : samples) {
    const std::string text = format_free_real(x);
    const double back = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&back, &x, sizeof x), 0) << text;
  }
}

TEST(FormatForms, MeaninglessDescriptorsAreRejected) {
  EXPECT_THROW(format_exponent(10, 0, 1.0), std::invalid_argument);  // Ew.0
  EXPECT_THROW(format_fixed(-1, 2, 1.0), std::invalid_argument);
  EXPECT_THROW(format_fixed(5, -1, 1.0), std::invalid_argument);
  EXPECT_THROW(format_scientific(0, 3, 1.0), std::invalid_argument);
  EXPECT_THROW(format_write_real(13, 0, 1.0), std::invalid_argument);
  EXPECT_THROW(format_logical(0, true), std::invalid_argument);
}

// ---- digits checked against a second method ---------------------------------

// The field with its blanks and sign taken off.
std::string_view unsigned_body(const std::string& field) {
  std::string_view body(field);
  body.remove_prefix(body.find_first_not_of(" -"));
  return body;
}

// Fw.d of |x| in a field wide enough for the zero before the point, as the
// standard library's correctly rounded fixed conversion writes it.
std::string reference_fixed(double x, int decimals) {
  char buffer[400];
  char* end =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::fixed,
                    decimals)
          .ptr;
  if (decimals == 0) *end++ = '.';
  return std::string(buffer, end);
}

// 1PEw.d of |x| from the standard library's correctly rounded scientific
// conversion, its exponent rewritten the Fortran way.
std::string reference_scientific(double x, int decimals) {
  char buffer[400];
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x),
                                  std::chars_format::scientific, decimals)
                        .ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  std::string out(text.substr(0, e));
  if (decimals == 0) out += '.';
  int power = 0;
  std::from_chars(text.data() + e + 2, end, power);
  const char sign = text[e + 1];
  char digits[32];
  if (power <= 99) {
    std::snprintf(digits, sizeof digits, "E%c%02d", sign, power);
  } else {
    std::snprintf(digits, sizeof digits, "%c%03d", sign, power);
  }
  return out + digits;
}

// Values across the whole range of magnitudes, values just beside the
// decades, and exact ties (m / 2^(d+1) with m odd lies halfway between two
// numbers of d decimals).
std::vector<double> sample_values() {
  std::vector<double> values;
  std::mt19937_64 random(16);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> decade(-40, 40);
  for (int i = 0; i < 20000; ++i) {
    const double x = mantissa(random) * std::pow(10.0, decade(random));
    values.push_back(i % 2 == 0 ? x : -x);
  }
  for (int p = -30; p <= 30; ++p) {
    const double decade_value = std::pow(10.0, p);
    values.push_back(decade_value);
    values.push_back(std::nextafter(decade_value, 0.0));
    values.push_back(std::nextafter(decade_value, 1e300));
    values.push_back(decade_value * 9.99995);
    values.push_back(decade_value * 0.99999999);
  }
  std::uniform_int_distribution<std::int64_t> odd(0, 1 << 30);
  for (int d = 0; d <= 12; ++d) {
    for (int i = 0; i < 200; ++i) {
      values.push_back(std::ldexp(static_cast<double>(2 * odd(random) + 1), -(d + 1)));
    }
  }
  // The doubles nearest to a decimal halfway between two numbers of few
  // digits, and their neighbours: which way they round is decided in the
  // last bits of the double, where a conversion through inexact powers of
  // ten goes wrong first.
  std::uniform_int_distribution<int> few_digits(1, 99999);
  std::uniform_int_distribution<int> power(-24, 24);
  for (int i = 0; i < 4000; ++i) {
    const std::string halfway =
        std::to_string(few_digits(random)) + "5e" + std::to_string(power(random));
    const double near = std::strtod(halfway.c_str(), nullptr);
    values.push_back(near);
    values.push_back(std::nextafter(near, 0.0));
    values.push_back(std::nextafter(near, 1e300));
  }
  values.push_back(std::numeric_limits<double>::min());
  values.push_back(std::numeric_limits<double>::denorm_min() * 12345);
  values.push_back(std::numeric_limits<double>::max());
  values.push_back(9007199254740993.0);
  values.push_back(18446744073709551615.0);
  return values;
}

TEST(FormatDigits, FixedAndExponentFormsRoundLikeTheCorrectlyRoundedConversion) {
  const std::vector<double> values = sample_values();
  for (const double x : values) {
    for (const int d : {0, 1, 2, 3, 4, 5, 7, 9, 12, 17, 25, 30}) {
      const std::string field = format_fixed(400, d, x);
      ASSERT_EQ(unsigned_body(field), reference_fixed(x, d)) << "F400." << d << " of " << x;
    }
    for (const int d : {0, 1, 2, 3, 4, 5, 7, 10, 15, 18, 19, 22}) {
      const std::string field = format_scientific(60, d, x);
      ASSERT_EQ(unsigned_body(field), reference_scientific(x, d)) << "1PE60." << d << " of " << x;
      if (d >= 1) {
        // 0.ddd carries the same d digits as d.dd with one decimal fewer.
        const std::string reference = reference_scientific(x, d - 1);
        const std::string e_field = format_exponent(60, d, x);
        ASSERT_EQ(unsigned_body(e_field).substr(2, static_cast<std::size_t>(d)),
                  reference.substr(0, 1) + reference.substr(2, static_cast<std::size_t>(d - 1)))
            << "E60." << d << " of " << x;
      }
    }
  }
}

// Ew.d of |x|: the same d digits from the correctly rounded scientific
// conversion with one decimal fewer, the exponent one higher (but for zero),
// the zero before the point dropped when the field lacks a column for it.
std::string reference_exponent(double x, int width, int decimals) {
  const std::string d_form = reference_scientific(x, decimals - 1);
  std::string digits = d_form.substr(0, 1);
  if (decimals > 1) digits += d_form.substr(2, static_cast<std::size_t>(decimals - 1));
  const std::size_t letter = d_form.find_first_of("E+-", 1);
  const bool e_letter = d_form[letter] == 'E';
  const int power = std::atoi(d_form.c_str() + letter + (e_letter ? 2 : 1));
  const bool negative_power = d_form[letter + (e_letter ? 1 : 0)] == '-';
  const int shown = x == 0.0 ? 0 : (negative_power ? -power : power) + 1;
  char exponent[16];
  if (shown >= -99 && shown <= 99) {
    std::snprintf(exponent, sizeof exponent, "E%c%02d", shown < 0 ? '-' : '+', std::abs(shown));
  } else {
    std::snprintf(exponent, sizeof exponent, "%c%03d", shown < 0 ? '-' : '+', std::abs(shown));
  }
  const std::string body = "0." + digits + exponent;
  const std::size_t sign = std::signbit(x) ? 1 : 0;
  return body.size() + sign <= static_cast<std::size_t>(width) ? body : body.substr(1);
}

// A body and its sign right-aligned in `width` columns, or asterisks.
std::string right_aligned(bool negative, const std::string& body, int width) {
  const std::string signed_body = (negative ? "-" : "") + body;
  const auto columns = static_cast<std::size_t>(width);
  if (signed_body.size() > columns) return std::string(columns, '*');
  return std::string(columns - signed_body.size(), ' ') + signed_body;
}

// Fw.d of |x| with the zero before the point dropped when the field lacks a
// column for it.
std::string reference_fixed_in(double x, int width, int decimals) {
  const std::string body = reference_fixed(x, decimals);
  const std::size_t sign = std::signbit(x) ? 1 : 0;
  return decimals > 0 && body[0] == '0' && body.size() + sign > static_cast<std::size_t>(width)
             ? body.substr(1)
             : body;
}

// Whole fields of the widths and decimals the reports use (blanks, sign,
// digits and exponent), where the digits come from one product and are
// written by pairs, against the correctly rounded conversion.
TEST(FormatDigits, ReportFieldsMatchTheCorrectlyRoundedConversion) {
  const struct {
    int width;
    int decimals;
  } scientific_forms[] = {{10, 3}, {12, 3}, {15, 4}, {10, 2}, {12, 5}, {11, 4}, {9, 2},
                          {13, 4}, {12, 4}, {14, 3}, {10, 1}, {13, 5}, {14, 5}, {13, 7}},
    exponent_forms[] = {{10, 3}, {9, 2}, {20, 3}, {14, 3}, {9, 1}, {12, 5}, {12, 4}, {11, 8}},
    fixed_forms[] = {{10, 2}, {10, 3}, {6, 2},  {7, 2},  {10, 1}, {9, 3},  {5, 2},
                     {20, 3}, {15, 4}, {15, 2}, {13, 3}, {10, 4}, {9, 1},  {4, 3},
                     {30, 17},
                     // those of "write real" with five digits
                     {13, 0}, {13, 1}, {13, 2}, {13, 4}, {13, 5}, {13, 6}, {13, 7},
                     {14, 0}, {14, 1}, {14, 2}, {14, 3}, {14, 4}, {14, 5}, {14, 6}, {14, 7}};
  for (const double x : sample_values()) {
    for (const auto& f : scientific_forms) {
      ASSERT_EQ(format_scientific(f.width, f.decimals, x),
                right_aligned(std::signbit(x), reference_scientific(x, f.decimals), f.width))
          << "1PE" << f.width << "." << f.decimals << " of " << x;
    }
    for (const auto& f : fixed_forms) {
      ASSERT_EQ(format_fixed(f.width, f.decimals, x),
                right_aligned(std::signbit(x), reference_fixed_in(x, f.width, f.decimals), f.width))
          << "F" << f.width << "." << f.decimals << " of " << x;
    }
    for (const auto& f : exponent_forms) {
      ASSERT_EQ(format_exponent(f.width, f.decimals, x),
                right_aligned(std::signbit(x), reference_exponent(x, f.width, f.decimals), f.width))
          << "E" << f.width << "." << f.decimals << " of " << x;
    }
  }
}

// The shortest form as the standard library's conversion writes a double
// (its exponent letter in upper case), over every kind of double: random bit
// patterns of every magnitude, decimals of few digits (where the fixed and the
// exponent form are nearly as long), whole numbers up to and beyond 2^53,
// powers of two (whose lower neighbour lies half as far) and the doubles
// beside them, and the extremes.
std::string reference_free_real(double x) {
  char buffer[64];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
  for (char* p = buffer; p != end; ++p) {
    if (*p == 'e') *p = 'E';
  }
  return std::string(buffer, end);
}

std::vector<double> shortest_form_samples() {
  std::vector<double> values;
  std::mt19937_64 random(1607);
  for (int i = 0; i < 200000; ++i) {
    const double x = std::bit_cast<double>(random());
    if (std::isfinite(x)) values.push_back(x);
  }
  // Doubles of the magnitudes a report holds, their bits at random.
  std::uniform_int_distribution<std::uint64_t> middle(std::bit_cast<std::uint64_t>(1e-12),
                                                       std::bit_cast<std::uint64_t>(1e16));
  for (int i = 0; i < 200000; ++i) values.push_back(std::bit_cast<double>(middle(random)));
  std::uniform_int_distribution<int> digit_count(1, 17);
  std::uniform_int_distribution<int> decade(-25, 25);
  for (int i = 0; i < 100000; ++i) {
    std::string text;
    const int n = digit_count(random);
    for (int d = 0; d < n; ++d) text += static_cast<char>('0' + (d == 0 ? 1 + random() % 9 : random() % 10));
    text += "e" + std::to_string(decade(random) - n);
    values.push_back(std::strtod(text.c_str(), nullptr));
  }
  for (std::int64_t n = 1; n < (std::int64_t{1} << 62); n = n * 3 + 1) {
    values.push_back(static_cast<double>(n));
    values.push_back(static_cast<double>(n) * 10.0);
  }
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    values.push_back(p);
    values.push_back(std::nextafter(p, 0.0));
    values.push_back(std::nextafter(p, kInf));
  }
  for (int e = -30; e <= 30; ++e) {
    for (const double m : {1.0, 1.5, 2.5, 9.5, 1.25, 3.0}) values.push_back(m * std::pow(10.0, e));
  }
  // The doubles nearest to the powers of ten and those beside them, whose
  // decade one comparison with the nearest power decides.
  for (int e = -25; e <= 25; ++e) {
    const double p = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
    values.push_back(p);
    values.push_back(std::nextafter(p, 0.0));
    values.push_back(std::nextafter(p, kInf));
  }
  values.push_back(std::numeric_limits<double>::max());
  values.push_back(std::numeric_limits<double>::min());
  values.push_back(std::numeric_limits<double>::denorm_min());
  values.push_back(9007199254740992.0);
  values.push_back(9007199254740994.0);
  values.push_back(123456789012345.6);
  values.push_back(999999999999999.9);
  // 10^23 lies halfway between two doubles: the even one reads back from "1e23".
  values.push_back(1e23);
  values.push_back(std::nextafter(1e23, 0.0));
  values.push_back(std::nextafter(1e23, kInf));
  return values;
}

TEST(FormatDigits, ShortestFormMatchesTheStandardConversion) {
  for (const double x : shortest_form_samples()) {
    for (const double v : {x, -x}) {
      ASSERT_EQ(format_free_real(v), reference_free_real(v))
          << "bits " << std::bit_cast<std::uint64_t>(v);
    }
  }
}

TEST(FormatAppend, FormsAreWrittenAfterWhatTheLineHolds) {
  const struct {
    const char* name;
    void (*write)(std::string&);
    const char* expected;
  } cases[] = {
      {"I5", [](std::string& l) { append_integer(l, 5, -42); }, "AB  -42"},
      {"I3.3", [](std::string& l) { append_integer_zero_filled(l, 3, 7); }, "AB007"},
      {"F8.2", [](std::string& l) { append_fixed(l, 8, 2, 1.5); }, "AB    1.50"},
      {"F3.2 too narrow", [](std::string& l) { append_fixed(l, 3, 2, 12.0); }, "AB***"},
      {"E10.3", [](std::string& l) { append_exponent(l, 10, 3, 12.3); }, "AB 0.123E+02"},
      {"1PE10.3", [](std::string& l) { append_scientific(l, 10, 3, -12.3); }, "AB-1.230E+01"},
      {"D10.3", [](std::string& l) { append_d_exponent(l, 10, 3, 12.3); }, "AB 0.123D+02"},
      {"L2", [](std::string& l) { append_logical(l, 2, true); }, "AB T"},
      {"write real", [](std::string& l) { append_write_real(l, 13, 5, 123.5); },
       "AB      123.500"},
      {"free real", [](std::string& l) { append_free_real(l, 1e-5); }, "AB1E-05"},
  };
  for (const auto& c : cases) {
    std::string line = "AB";
    c.write(line);
    EXPECT_EQ(line, c.expected) << c.name;
  }
}

TEST(FormatAppend, ALineWithRoomTakesItsNumbersWithoutAllocating) {
  std::string line;
  line.reserve(4096);
  const double values[] = {0.0, -0.0, 1.5, -123.456, 0.0012, 9.9996, 1e100, 5e-310, 1e-60,
                           2.5e7, std::numeric_limits<double>::infinity()};
  const long before = testing_support::allocations_so_far();
  for (const double x : values) {
    append_integer(line, 6, static_cast<long long>(x < 1e18 && x > -1e18 ? x : 0));
    append_fixed(line, 14, 3, x);
    append_exponent(line, 12, 4, x);
    append_scientific(line, 13, 5, x);
    append_d_exponent(line, 12, 4, x);
    append_write_real(line, 13, 5, x);
    append_free_real(line, x);
    line.clear();
  }
  EXPECT_EQ(testing_support::allocations_so_far() - before, 0);
}

}  // namespace
}  // namespace lumbor::common
