// The conversions that stand in for the floating-point forms of <charconv>
// where a standard library lacks them (the WebAssembly build) give the
// characters of the standard conversions: checked here side by side with the
// standard library on random doubles of every magnitude and at the edges.
#include "common/real_conversion.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace lumbor::common {
namespace {

// Builds the doubles each test walks: named edge values first, then 300 powers of two, up to 20000
// random bit patterns and 5000 plain values, so at most 25322 in all; the same list comes back on
// every call.
std::vector<double> sample_values() {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.1,
                                0.3,
                                1e15,
                                1e16,
                                1e21,
                                1e22,
                                1e23,
                                123456789012345680.0,
                                5e-324,
                                DBL_MIN,
                                DBL_MAX,
                                -DBL_MAX,
                                std::ldexp(1.0, 100),  // powers of two: a narrower interval below
                                std::ldexp(1.0, -100),
                                std::ldexp(1.0, 1000),
                                9007199254740993.0,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  // Exponents run -1074, -1067, … up to 1019, starting at the smallest subnormal, so every stretch
  // of the exponent range gets a power of two.
  for (int p = -1074; p <= 1023; p += 7) values.push_back(std::ldexp(1.0, p));
  // A fixed seed gives the same values on every run, so a failure repeats.
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 20000; ++i) {
    // Random bits: every magnitude, subnormals included; NaNs left out.
    const double v = bits_as<double>(random());
    if (!std::isnan(v)) values.push_back(v);
  }
  // Ordinary sizes with fractions, where the fixed form stays short and most digits fall after the
  // point.
  std::uniform_real_distribution<double> plain(-1e6, 1e6);
  for (int i = 0; i < 5000; ++i) values.push_back(plain(random));
  return values;
}

// A null end, the sign of too little room, becomes a text that no conversion yields, so the
// assertion fails and shows why.
std::string text(char* first, char* end) { return end ? std::string(first, end) : "(no room)"; }

TEST(RealConversion, ShortestFormAsTheStandardConversion) {
  for (const double v : sample_values()) {
    char expected[64], got[64];
    // With no format given, std::to_chars writes the shortest text that reads back to the same
    // double, which is the text shortest must match.
    const auto standard = std::to_chars(expected, expected + sizeof expected, v);
    // The first mismatch stops the test, and the raw bits let the failing double be rebuilt
    // exactly.
    ASSERT_EQ(text(got, real_text::shortest(got, got + sizeof got, v)), std::string(expected, standard.ptr))
        << "for the bits of " << bits_as<std::uint64_t>(v);
  }
  char nan[8];
  // NaNs were kept out of the samples, so the spelling of one NaN is checked here on its own.
  EXPECT_EQ(text(nan, real_text::shortest(nan, nan + sizeof nan, std::nan(""))), "nan");
}

TEST(RealConversion, FixedAndExponentFormsAsTheStandardConversion) {
  std::mt19937_64 random(31);
  std::uniform_int_distribution<int> decimals(0, 30);
  for (const double v : sample_values()) {
    // Only finite values are compared in these two forms.
    if (!std::isfinite(v)) continue;
    const int d = decimals(random);
    // Room for the longest case: the fixed form of -DBL_MAX with 30 decimals is a sign, 309
    // digits, a point and 30 digits, 341 characters.
    std::vector<char> expected(400), got(400);
    auto standard = std::to_chars(expected.data(), expected.data() + expected.size(), v,
                                  std::chars_format::scientific, d);
    ASSERT_EQ(text(got.data(), real_text::scientific(got.data(), got.data() + got.size(), v, d)),
              std::string(expected.data(), standard.ptr));
    standard = std::to_chars(expected.data(), expected.data() + expected.size(), v,
                             std::chars_format::fixed, d);
    ASSERT_EQ(text(got.data(), real_text::fixed(got.data(), got.data() + got.size(), v, d)),
              std::string(expected.data(), standard.ptr));
  }
  // Ties at the exact binary value go to the even digit.
  char buffer[16];
  // 0.125 lies exactly between 0.12 and 0.13, so the even last digit 2 wins.
  EXPECT_EQ(text(buffer, real_text::fixed(buffer, buffer + sizeof buffer, 0.125, 2)), "0.12");
  // 0.375 lies between 0.37 and 0.38; here the even digit is 8, so it rounds up.
  EXPECT_EQ(text(buffer, real_text::fixed(buffer, buffer + sizeof buffer, 0.375, 2)), "0.38");
  // Too little room is no text.
  EXPECT_EQ(real_text::fixed(buffer, buffer + 3, 12345.0, 2), nullptr);
}

#ifdef LUMBOR_HAS_FAST_FLOAT
TEST(RealConversion, ReadingAsTheStandardConversion) {
  struct Case {
    const char* text;
  };
  const Case cases[] = {{"1"},       {"0.1"},        {"1e308"},     {"1.8e308"},  {"1e-320"},
                        {"1e-400"},  {"0e-400"},     {"0.000e999"}, {"2.5e-324"}, {"123456789012345678901234567890"},
                        {"1.5"},     {"-7.25e+03"},  {"4.9e-324"},  {"abc"},      {"."}};
  for (const Case& c : cases) {
    const std::string s = c.text;
    // Both start at the same value, so a read that fails and leaves its value alone must do so in
    // both conversions.
    double expected = -99.0, got = -99.0;
    const auto standard = std::from_chars(s.data(), s.data() + s.size(), expected);
    const auto ours = real_text::read(s.data(), s.data() + s.size(), got);
    EXPECT_EQ(ours.ec, standard.ec) << s;
    // Both read the same characters, so equal pointers mean both stopped at the same character.
    EXPECT_EQ(ours.ptr, standard.ptr) << s;
    EXPECT_EQ(bits_as<std::uint64_t>(got), bits_as<std::uint64_t>(expected)) << s;
  }
  std::mt19937_64 random(7);
  // The reader hands over digits only, never "inf" or "nan".
  for (const double v : sample_values()) {
    if (!std::isfinite(v)) continue;
    char line[64];
    // Sixteen digits after the point give seventeen significant digits, more than the shortest
    // form, so the rounding of a longer text is checked too.
    char* end = std::to_chars(line, line + sizeof line, v, std::chars_format::scientific, 16).ptr;
    double expected = 0.0, got = 0.0;
    std::from_chars(line, end, expected);
    real_text::read(line, end, got);
    ASSERT_EQ(bits_as<std::uint64_t>(got), bits_as<std::uint64_t>(expected)) << std::string(line, end);
  }
}
#endif

}  // namespace
}  // namespace lumbor::common
