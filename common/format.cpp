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

#include "common/real_conversion.h"

namespace lumbor::common {

namespace {

// The most significant digits of a decimal read from a file that its echo is
// written from: every decimal of so few digits reads as a double of its own.
constexpr std::size_t kLargestWrittenDigits = 15;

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

// floor(log2(10^e)) and floor(log10(2^e)) (or of 3/4 * 2^e), for the
// exponents of doubles, by multiplying with fixed-point logarithms.
constexpr int floor_log2_pow10(int e) { return (e * 1741647) >> 19; }
constexpr int floor_log10_pow2(int e, bool three_quarters) {
  return (e * 1262611 - (three_quarters ? 524031 : 0)) >> 22;
}

// The digits of 0 .. 99, two characters each.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the eight digits of `digits` (below 10^8) at `out`.
void write_eight_digits(char* out, std::uint32_t digits) {
  const std::uint32_t high = digits / 10000;
  const std::uint32_t low = digits % 10000;
  std::memcpy(out, &kDigitPairs[2 * (high / 100)], 2);
  std::memcpy(out + 2, &kDigitPairs[2 * (high % 100)], 2);
  std::memcpy(out + 4, &kDigitPairs[2 * (low / 100)], 2);
  std::memcpy(out + 6, &kDigitPairs[2 * (low % 100)], 2);
}

// Writes `digits`, which has at most `count` (at most 20) digits, as `count`
// digits at `out`: eight at a time from the end, then two at a time.
void write_digits(char* out, std::uint64_t digits, int count) {
  char* end = out + count;
  for (; count >= 8; count -= 8) {
    end -= 8;
    write_eight_digits(end, static_cast<std::uint32_t>(digits % 100000000));
    digits /= 100000000;
  }
  auto rest = static_cast<std::uint32_t>(digits);
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (rest % 100)], 2);
    rest /= 100;
  }
  if (count == 1) end[-1] = static_cast<char>('0' + rest);
}

// Writes the two digits of `pair` (below 100) at `out`.
void write_pair(char* out, std::uint32_t pair) {
  std::memcpy(out, &kDigitPairs[2 * static_cast<std::size_t>(pair)], 2);
}

// Writes the `count` (1 .. 8) digits of `value` (below 10^count) at `out`,
// by pairs from the first to the last four.
[[gnu::always_inline]] inline void write_short_digits(char* out, std::uint32_t value, int count) {
  if (count == 8) {
    write_eight_digits(out, value);
    return;
  }
  if (count < 4) {
    if (count == 3) {
      const std::uint32_t first = value / 100;
      out[0] = static_cast<char>('0' + first);
      write_pair(out + 1, value - first * 100);
    } else if (count == 2) {
      write_pair(out, value);
    } else {
      out[0] = static_cast<char>('0' + value);
    }
    return;
  }
  if (count > 4) {
    const std::uint32_t first = value / 10000;  // one to three digits
    value -= first * 10000;
    if (count == 5) {
      out[0] = static_cast<char>('0' + first);
    } else if (count == 6) {
      write_pair(out, first);
    } else {
      const std::uint32_t hundreds = first / 100;
      out[0] = static_cast<char>('0' + hundreds);
      write_pair(out + 1, first - hundreds * 100);
    }
    out += count - 4;
  }
  const std::uint32_t high = value / 100;
  write_pair(out, high);
  write_pair(out + 2, value - high * 100);
}

// Writes the `count` (1 .. 17) digits of `digits` (below 10^count) at `out`:
// the last eight, the eight before them, the rest.
[[gnu::always_inline]] inline void write_digits_by_pairs(char* out, std::uint64_t digits,
                                                         int count) {
  if (count > 8) {
    const std::uint64_t high = digits / 100000000;
    write_eight_digits(out + (count - 8), static_cast<std::uint32_t>(digits - high * 100000000));
    digits = high;
    count -= 8;
    if (count > 8) {
      const std::uint64_t first = digits / 100000000;
      write_eight_digits(out + 1, static_cast<std::uint32_t>(digits - first * 100000000));
      out[0] = static_cast<char>('0' + first);
      return;
    }
  }
  write_short_digits(out, static_cast<std::uint32_t>(digits), count);
}

// The number of decimal digits of `digits` (1 for zero).
int digit_count(std::uint64_t digits) {
  // From the bit length: log10(2) ~ 1233 / 4096, low by at most one digit.
  const auto bits = static_cast<int>(std::bit_width(digits | 1));
  const int estimate = (bits * 1233) >> 12;
  return estimate + ((digits | 1) >= kPowersOfTen[static_cast<std::size_t>(estimate)] ? 1 : 0);
}

// The character codes of eight zero digits in a word.
constexpr std::uint64_t kDigitZeros = 0x3030303030303030;

// The eight characters at `in` as a word, the first in the lowest byte.
inline std::uint64_t load_bytes(const char* in) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, in, 8);
  } else {
    for (int i = 0; i < 8; ++i) word |= std::uint64_t{static_cast<unsigned char>(in[i])} << (8 * i);
  }
  return word;
}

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

// The doubles nearest to 10^0 .. 10^-22: each within half a unit in its last
// place of the power.
constexpr double kTenths[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                              1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                              1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
static_assert(std::size(kTenths) == kExactDecades + 1);

// |x| * 10^power rounded to the nearest integer, from one multiplication by a
// power of ten: exact at and above 10^0, the nearest double below it (a
// division would take several times longer). The product is within a
// relative 2^-52 of the exact one (both roundings together), so the rounding
// to an integer is settled unless the fraction lies within that much of one
// half. False when it does (an exact tie among them) or when the power or
// the result lies beyond this arithmetic; the exact arithmetic then decides.
bool quick_scaled_integer(double magnitude, int power, std::uint64_t& out) {
  if (power > kExactDecades || power < -kExactDecades) return false;
  const double scaled = magnitude * (power >= 0 ? kDecades[static_cast<std::size_t>(power)]
                                                : kTenths[static_cast<std::size_t>(-power)]);
  if (!(scaled < 0x1p52)) return false;
  const auto whole = static_cast<std::uint64_t>(scaled);  // the floor: scaled >= 0
  const double fraction = scaled - static_cast<double>(whole);  // exact
  // Four times the largest error of `scaled`.
  const double doubt = scaled * 0x1p-50;
  if (std::fabs(fraction - 0.5) <= doubt) return false;
  out = whole + (fraction > 0.5 ? 1 : 0);
  return true;
}

// |x| * 10^power rounded to the nearest integer, an exact tie to the even
// one, worked out exactly from the binary value of x (x = m * 2^e). False when
// the power or the result lies beyond this arithmetic; the caller then takes
// the general (slower) route, which gives the same digits.
bool scaled_integer(double magnitude, int power, std::uint64_t& out) {
  if (quick_scaled_integer(magnitude, power, out)) return true;
  const auto bits = bits_as<std::uint64_t>(magnitude);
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

// Magnitude (> 0, normal) rounded to `significant` digits, as the integer
// they make, and the decimal exponent of the first of them, by exact integer
// arithmetic. False when that arithmetic cannot reach the value.
bool significant_integer(double magnitude, int significant, std::uint64_t& scaled,
                         int& exponent) {
  if (significant > kLargestPowerOfTen) return false;
  const auto biased = static_cast<int>(bits_as<std::uint64_t>(magnitude) >> 52);
  if (biased == 0) return false;
  // 2^e2 <= magnitude < 2^(e2+1) puts the decimal exponent at this estimate or
  // one above it; rounding up to the next decade also moves it one up. The
  // estimate never lies above the decade of the value.
  int k = floor_log10_pow2(biased - 1023, false);
  // The decade boundary inside the binary one, when it lies below the value.
  // Only an exact power of ten may move the estimate up: a value just below a
  // decade that rounds up to 1.000 in the decade above would otherwise pass
  // for that decade's.
  if (k + 1 >= 0 && k + 1 <= kExactDecades &&
      magnitude >= kDecades[static_cast<std::size_t>(k + 1)]) {
    ++k;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!quick_scaled_integer(magnitude, significant - 1 - k, scaled) &&
        !scaled_integer(magnitude, significant - 1 - k, scaled)) {
      return false;
    }
    if (scaled >= kPowersOfTen[static_cast<std::size_t>(significant)]) {
      ++k;
    } else if (scaled < kPowersOfTen[static_cast<std::size_t>(significant - 1)]) {
      --k;
    } else {
      exponent = k;
      return true;
    }
  }
  return false;
}

// ---- the shortest digits that read back ------------------------------------
//
// The shortest decimal that reads back to a double is found, as the
// standard library's conversion finds it, among the decimals of the interval
// of reals that round to the double: the interval's ends and the value are
// scaled by a power of ten so that their integer parts have about 17 digits,
// and the one digit shorter or the integer parts themselves settle the
// digits. The scaling multiplies by a 128-bit approximation of the power of
// ten, rounded up, and keeps whether the exact product had a fraction ("round
// to odd"), which is enough to compare with the interval exactly.

// 10^j for j = kFirstScale .. kLastScale, as g with 2^127 <= g < 2^128 and
// g - 1 < 10^j * 2^(127 - floor(log2 10^j)) <= g: the exact scaled power,
// floored, plus one. Doubles between about 1e-64 and 1e+56 scale by these;
// the rest take the standard library's conversion.
constexpr int kFirstScale = -40;
constexpr int kLastScale = 80;
constexpr std::uint64_t kScales[][2] = {
    {0x8b61313bbabce2c6, 0x2323ac4b3b3da016},  // 10^-40
    {0xae397d8aa96c1b77, 0xabec975e0a0d081b},  // 10^-39
    {0xd9c7dced53c72255, 0x96e7bd358c904a22},  // 10^-38
    {0x881cea14545c7575, 0x7e50d64177da2e55},  // 10^-37
    {0xaa242499697392d2, 0xdde50bd1d5d0b9ea},  // 10^-36
    {0xd4ad2dbfc3d07787, 0x955e4ec64b44e865},  // 10^-35
    {0x84ec3c97da624ab4, 0xbd5af13bef0b113f},  // 10^-34
    {0xa6274bbdd0fadd61, 0xecb1ad8aeacdd58f},  // 10^-33
    {0xcfb11ead453994ba, 0x67de18eda5814af3},  // 10^-32
    {0x81ceb32c4b43fcf4, 0x80eacf948770ced8},  // 10^-31
    {0xa2425ff75e14fc31, 0xa1258379a94d028e},  // 10^-30
    {0xcad2f7f5359a3b3e, 0x096ee45813a04331},  // 10^-29
    {0xfd87b5f28300ca0d, 0x8bca9d6e188853fd},  // 10^-28
    {0x9e74d1b791e07e48, 0x775ea264cf55347e},  // 10^-27
    {0xc612062576589dda, 0x95364afe032a819e},  // 10^-26
    {0xf79687aed3eec551, 0x3a83ddbd83f52205},  // 10^-25
    {0x9abe14cd44753b52, 0xc4926a9672793543},  // 10^-24
    {0xc16d9a0095928a27, 0x75b7053c0f178294},  // 10^-23
    {0xf1c90080baf72cb1, 0x5324c68b12dd6339},  // 10^-22
    {0x971da05074da7bee, 0xd3f6fc16ebca5e04},  // 10^-21
    {0xbce5086492111aea, 0x88f4bb1ca6bcf585},  // 10^-20
    {0xec1e4a7db69561a5, 0x2b31e9e3d06c32e6},  // 10^-19
    {0x9392ee8e921d5d07, 0x3aff322e62439fd0},  // 10^-18
    {0xb877aa3236a4b449, 0x09befeb9fad487c3},  // 10^-17
    {0xe69594bec44de15b, 0x4c2ebe687989a9b4},  // 10^-16
    {0x901d7cf73ab0acd9, 0x0f9d37014bf60a11},  // 10^-15
    {0xb424dc35095cd80f, 0x538484c19ef38c95},  // 10^-14
    {0xe12e13424bb40e13, 0x2865a5f206b06fba},  // 10^-13
    {0x8cbccc096f5088cb, 0xf93f87b7442e45d4},  // 10^-12
    {0xafebff0bcb24aafe, 0xf78f69a51539d749},  // 10^-11
    {0xdbe6fecebdedd5be, 0xb573440e5a884d1c},  // 10^-10
    {0x89705f4136b4a597, 0x31680a88f8953031},  // 10^-9
    {0xabcc77118461cefc, 0xfdc20d2b36ba7c3e},  // 10^-8
    {0xd6bf94d5e57a42bc, 0x3d32907604691b4d},  // 10^-7
    {0x8637bd05af6c69b5, 0xa63f9a49c2c1b110},  // 10^-6
    {0xa7c5ac471b478423, 0x0fcf80dc33721d54},  // 10^-5
    {0xd1b71758e219652b, 0xd3c36113404ea4a9},  // 10^-4
    {0x83126e978d4fdf3b, 0x645a1cac083126ea},  // 10^-3
    {0xa3d70a3d70a3d70a, 0x3d70a3d70a3d70a4},  // 10^-2
    {0xcccccccccccccccc, 0xcccccccccccccccd},  // 10^-1
    {0x8000000000000000, 0x0000000000000001},  // 10^0
    {0xa000000000000000, 0x0000000000000001},  // 10^1
    {0xc800000000000000, 0x0000000000000001},  // 10^2
    {0xfa00000000000000, 0x0000000000000001},  // 10^3
    {0x9c40000000000000, 0x0000000000000001},  // 10^4
    {0xc350000000000000, 0x0000000000000001},  // 10^5
    {0xf424000000000000, 0x0000000000000001},  // 10^6
    {0x9896800000000000, 0x0000000000000001},  // 10^7
    {0xbebc200000000000, 0x0000000000000001},  // 10^8
    {0xee6b280000000000, 0x0000000000000001},  // 10^9
    {0x9502f90000000000, 0x0000000000000001},  // 10^10
    {0xba43b74000000000, 0x0000000000000001},  // 10^11
    {0xe8d4a51000000000, 0x0000000000000001},  // 10^12
    {0x9184e72a00000000, 0x0000000000000001},  // 10^13
    {0xb5e620f480000000, 0x0000000000000001},  // 10^14
    {0xe35fa931a0000000, 0x0000000000000001},  // 10^15
    {0x8e1bc9bf04000000, 0x0000000000000001},  // 10^16
    {0xb1a2bc2ec5000000, 0x0000000000000001},  // 10^17
    {0xde0b6b3a76400000, 0x0000000000000001},  // 10^18
    {0x8ac7230489e80000, 0x0000000000000001},  // 10^19
    {0xad78ebc5ac620000, 0x0000000000000001},  // 10^20
    {0xd8d726b7177a8000, 0x0000000000000001},  // 10^21
    {0x878678326eac9000, 0x0000000000000001},  // 10^22
    {0xa968163f0a57b400, 0x0000000000000001},  // 10^23
    {0xd3c21bcecceda100, 0x0000000000000001},  // 10^24
    {0x84595161401484a0, 0x0000000000000001},  // 10^25
    {0xa56fa5b99019a5c8, 0x0000000000000001},  // 10^26
    {0xcecb8f27f4200f3a, 0x0000000000000001},  // 10^27
    {0x813f3978f8940984, 0x4000000000000001},  // 10^28
    {0xa18f07d736b90be5, 0x5000000000000001},  // 10^29
    {0xc9f2c9cd04674ede, 0xa400000000000001},  // 10^30
    {0xfc6f7c4045812296, 0x4d00000000000001},  // 10^31
    {0x9dc5ada82b70b59d, 0xf020000000000001},  // 10^32
    {0xc5371912364ce305, 0x6c28000000000001},  // 10^33
    {0xf684df56c3e01bc6, 0xc732000000000001},  // 10^34
    {0x9a130b963a6c115c, 0x3c7f400000000001},  // 10^35
    {0xc097ce7bc90715b3, 0x4b9f100000000001},  // 10^36
    {0xf0bdc21abb48db20, 0x1e86d40000000001},  // 10^37
    {0x96769950b50d88f4, 0x1314448000000001},  // 10^38
    {0xbc143fa4e250eb31, 0x17d955a000000001},  // 10^39
    {0xeb194f8e1ae525fd, 0x5dcfab0800000001},  // 10^40
    {0x92efd1b8d0cf37be, 0x5aa1cae500000001},  // 10^41
    {0xb7abc627050305ad, 0xf14a3d9e40000001},  // 10^42
    {0xe596b7b0c643c719, 0x6d9ccd05d0000001},  // 10^43
    {0x8f7e32ce7bea5c6f, 0xe4820023a2000001},  // 10^44
    {0xb35dbf821ae4f38b, 0xdda2802c8a800001},  // 10^45
    {0xe0352f62a19e306e, 0xd50b2037ad200001},  // 10^46
    {0x8c213d9da502de45, 0x4526f422cc340001},  // 10^47
    {0xaf298d050e4395d6, 0x9670b12b7f410001},  // 10^48
    {0xdaf3f04651d47b4c, 0x3c0cdd765f114001},  // 10^49
    {0x88d8762bf324cd0f, 0xa5880a69fb6ac801},  // 10^50
    {0xab0e93b6efee0053, 0x8eea0d047a457a01},  // 10^51
    {0xd5d238a4abe98068, 0x72a4904598d6d881},  // 10^52
    {0x85a36366eb71f041, 0x47a6da2b7f864751},  // 10^53
    {0xa70c3c40a64e6c51, 0x999090b65f67d925},  // 10^54
    {0xd0cf4b50cfe20765, 0xfff4b4e3f741cf6e},  // 10^55
    {0x82818f1281ed449f, 0xbff8f10e7a8921a5},  // 10^56
    {0xa321f2d7226895c7, 0xaff72d52192b6a0e},  // 10^57
    {0xcbea6f8ceb02bb39, 0x9bf4f8a69f764491},  // 10^58
    {0xfee50b7025c36a08, 0x02f236d04753d5b5},  // 10^59
    {0x9f4f2726179a2245, 0x01d762422c946591},  // 10^60
    {0xc722f0ef9d80aad6, 0x424d3ad2b7b97ef6},  // 10^61
    {0xf8ebad2b84e0d58b, 0xd2e0898765a7deb3},  // 10^62
    {0x9b934c3b330c8577, 0x63cc55f49f88eb30},  // 10^63
    {0xc2781f49ffcfa6d5, 0x3cbf6b71c76b25fc},  // 10^64
    {0xf316271c7fc3908a, 0x8bef464e3945ef7b},  // 10^65
    {0x97edd871cfda3a56, 0x97758bf0e3cbb5ad},  // 10^66
    {0xbde94e8e43d0c8ec, 0x3d52eeed1cbea318},  // 10^67
    {0xed63a231d4c4fb27, 0x4ca7aaa863ee4bde},  // 10^68
    {0x945e455f24fb1cf8, 0x8fe8caa93e74ef6b},  // 10^69
    {0xb975d6b6ee39e436, 0xb3e2fd538e122b45},  // 10^70
    {0xe7d34c64a9c85d44, 0x60dbbca87196b617},  // 10^71
    {0x90e40fbeea1d3a4a, 0xbc8955e946fe31ce},  // 10^72
    {0xb51d13aea4a488dd, 0x6babab6398bdbe42},  // 10^73
    {0xe264589a4dcdab14, 0xc696963c7eed2dd2},  // 10^74
    {0x8d7eb76070a08aec, 0xfc1e1de5cf543ca3},  // 10^75
    {0xb0de65388cc8ada8, 0x3b25a55f43294bcc},  // 10^76
    {0xdd15fe86affad912, 0x49ef0eb713f39ebf},  // 10^77
    {0x8a2dbf142dfcc7ab, 0x6e3569326c784338},  // 10^78
    {0xacb92ed9397bf996, 0x49c2c37f07965405},  // 10^79
    {0xd7e77a8f87daf7fb, 0xdc33745ec97be907},  // 10^80
};
static_assert(std::size(kScales) == kLastScale - kFirstScale + 1);

// floor(g * cp / 2^128), made odd when the product of the exact power of ten
// with cp had a fraction.
std::uint64_t round_to_odd(const std::uint64_t (&g)[2], std::uint64_t cp) {
  const Wide low = Wide{g[1]} * cp;
  const Wide high = Wide{g[0]} * cp + (low >> 64);
  return static_cast<std::uint64_t>(high >> 64) | (static_cast<std::uint64_t>(high) > 1 ? 1 : 0);
}

// The shortest digits of a finite, positive double that read back to it
// (possibly followed by zeros) and the power of ten of the last of them; among
// several equally short, the nearest to the value, a tie to the even one.
// False when the value lies outside the scales above.
bool shortest_digits(double magnitude, std::uint64_t& digits, int& exponent) {
  const auto bits = bits_as<std::uint64_t>(magnitude);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const auto biased = static_cast<int>(bits >> 52);
  std::uint64_t c = fraction;
  int q = -1074;
  if (biased != 0) {
    c |= std::uint64_t{1} << 52;
    q = biased - 1075;
    // A whole number below 2^53 is its own shortest form.
    if (q <= 0 && q > -53 && (c & ((std::uint64_t{1} << -q) - 1)) == 0) {
      digits = c >> -q;
      exponent = 0;
      return true;
    }
  }
  const bool even = (c & 1) == 0;
  // Just above a power of two the next double below lies half as far away.
  const bool lower_closer = fraction == 0 && biased > 1;
  const int k = floor_log10_pow2(q, lower_closer);
  const int scale = -k;
  if (scale < kFirstScale || scale > kLastScale) return false;
  const auto& g = kScales[scale - kFirstScale];
  const int h = q + floor_log2_pow10(scale) + 1;  // 1 .. 4
  // The value and the ends of its interval, four times the double's units.
  const std::uint64_t cb = c << 2;
  const std::uint64_t cbl = cb - 2 + (lower_closer ? 1 : 0);
  const std::uint64_t cbr = cb + 2;
  const std::uint64_t vb = round_to_odd(g, cb << h);
  const std::uint64_t vbl = round_to_odd(g, cbl << h);
  const std::uint64_t vbr = round_to_odd(g, cbr << h);
  // An end of the interval belongs to it when the double is even.
  const std::uint64_t lower = vbl + (even ? 0 : 1);
  const std::uint64_t upper = vbr - (even ? 0 : 1);

  const std::uint64_t s = vb / 4;
  bool found = false;
  if (s >= 10) {
    // One digit fewer, when exactly one of its two neighbours lies inside.
    const std::uint64_t sp = s / 10;
    const bool below_inside = lower <= 40 * sp;
    const bool above_inside = 40 * sp + 40 <= upper;
    if (below_inside != above_inside) {
      digits = sp + (above_inside ? 1 : 0);
      exponent = k + 1;
      found = true;
    }
  }
  if (!found) {
    const bool below_inside = lower <= 4 * s;
    const bool above_inside = 4 * s + 4 <= upper;
    if (below_inside != above_inside) {
      digits = s + (above_inside ? 1 : 0);
    } else {
      // Both inside: the nearer one, a tie to the even one.
      const std::uint64_t middle = 4 * s + 2;
      digits = s + ((vb > middle || (vb == middle && (s & 1) != 0)) ? 1 : 0);
    }
    exponent = k;
  }
  return true;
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

// The powers of ten 10^-22 .. 10^22 that the quick product scales by: exact
// from 10^0 up, the nearest doubles below.
constexpr auto kScalePowers = [] {
  std::array<double, 2 * kExactDecades + 1> p{};
  for (std::size_t i = 0; i <= static_cast<std::size_t>(kExactDecades); ++i) {
    p[static_cast<std::size_t>(kExactDecades) + i] = kDecades[i];
    p[static_cast<std::size_t>(kExactDecades) - i] = kTenths[i];
  }
  return p;
}();

// The most significant digits the quick product rounds to: with the decade
// guessed up to one too low the product stays below 10^15 < 2^52, where its
// whole part and fraction are exact.
constexpr int kQuickSignificant = 14;

// The decade of a normal magnitude with the biased binary exponent `biased`:
// 2^e2 <= magnitude < 2^(e2+1) puts it at an estimate or one above, which
// the power of ten of the decade above tells. Where that power is not exact
// a value beside it may be taken a decade too low (it then rounds into the
// decade above and is taken again there) or, when it is the power itself,
// too high (where it rounds to the first number of that decade, as it would
// from below).
[[gnu::always_inline]] inline int decade_of(double magnitude, int biased) {
  int k = floor_log10_pow2(biased - 1023, false);
  if (k + 1 >= -kExactDecades && k + 1 <= kExactDecades &&
      magnitude >= kScalePowers[static_cast<std::size_t>(k + 1 + kExactDecades)]) {
    ++k;
  }
  return k;
}

// Magnitude (> 0) rounded to `significant` (1 .. kQuickSignificant) digits,
// as the integer they make, and the decimal exponent of the first of them,
// from one product with a power of ten (two when it rounds up into the next
// decade, or lies beside a power of ten that is not exact). The
// product is within a relative 2^-52 of the exact one, so the rounding is
// settled unless the fraction lies within that much of one half. False when
// it does, or when the value is subnormal or beyond the powers of the
// product; the exact arithmetic then decides.
[[gnu::always_inline]] inline bool quick_significant(double magnitude, int significant,
                                                     std::uint64_t& digits, int& exponent) {
  const auto biased = static_cast<int>(bits_as<std::uint64_t>(magnitude) >> 52);
  if (biased == 0) return false;
  int k = decade_of(magnitude, biased);
  const std::uint64_t top = kPowersOfTen[static_cast<std::size_t>(significant)];
  for (int attempt = 0; attempt < 2; ++attempt, ++k) {
    const int power = significant - 1 - k;
    if (power > kExactDecades || power < -kExactDecades) return false;
    const double scaled = magnitude * kScalePowers[static_cast<std::size_t>(power + kExactDecades)];
    // The floor (scaled >= 0 and below 10^15 here) and the fraction, exact.
    const auto whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled));
    const double fraction = scaled - static_cast<double>(static_cast<std::int64_t>(whole));
    // Four times the largest error of `scaled`.
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-50) return false;
    const std::uint64_t rounded = whole + (fraction > 0.5 ? 1 : 0);
    if (rounded < top) {
      // Too few digits do not come back here (see above); the exact
      // arithmetic would settle them if they did.
      if (rounded < kPowersOfTen[static_cast<std::size_t>(significant - 1)]) return false;
      digits = rounded;
      exponent = k;
      return true;
    }
  }
  return false;
}

// The digits of magnitude (> 0) rounded to `significant` digits, from the
// standard library's correctly rounded conversion: for the decimal counts and
// magnitudes the integer arithmetic does not reach.
[[gnu::noinline]] int converted_digits(double magnitude, int significant, char* out) {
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

// Writes the digits of magnitude (> 0) rounded to `significant` digits at
// `out` and returns the decimal exponent of the first of them.
int significant_digits(double magnitude, int significant, char* out) {
  std::uint64_t scaled = 0;
  int exponent = 0;
  if ((significant <= kQuickSignificant &&
       quick_significant(magnitude, significant, scaled, exponent)) ||
      significant_integer(magnitude, significant, scaled, exponent)) {
    if (significant <= 17) {
      write_digits_by_pairs(out, scaled, significant);
    } else {
      write_digits(out, scaled, significant);
    }
    return exponent;
  }
  return converted_digits(magnitude, significant, out);
}

void check_exponent_form(int width, int decimals, bool leading_digit) {
  require(width >= 1, "exponent form needs a positive width");
  require(leading_digit ? decimals >= 0 : decimals >= 1, "exponent form needs decimals");
}

// The exponent forms in `width` columns at `out` (room for max(width,
// kFieldRoom) characters). `leading_digit` selects the 1P form (one digit
// before the point, `decimals` after it); otherwise the mantissa is 0.ddd with
// `decimals` significant digits. Exponents beyond two digits drop the letter
// and take three digits, as Fortran output does.
[[gnu::noinline]] char* exponent_field(char* out, int width, int decimals, double value,
                                       bool leading_digit, char letter) {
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
    std::memcpy(p + 2, &kDigitPairs[2 * static_cast<std::size_t>(shown_magnitude)], 2);
  } else {
    p[0] = shown < 0 ? '-' : '+';
    p[1] = static_cast<char>('0' + shown_magnitude / 100);
    std::memcpy(p + 2, &kDigitPairs[2 * static_cast<std::size_t>(shown_magnitude % 100)], 2);
  }
  return out + columns;
}

// The exponent forms of the digit counts and widths of the report's columns:
// 4 to 8 significant digits of a finite normal value from the quick product,
// in a field of at most kFieldRoom columns with room for the zero before the
// point. The blanks go in one block, the sign where it goes or over the first
// character of the mantissa (which then covers it), the digits by pairs.
// Null, with nothing written, for any other value or field; the general
// writer then writes it.
[[gnu::always_inline]] inline char* quick_exponent_field(char* out, std::size_t columns,
                                                         int significant, double value,
                                                         bool leading_digit, char letter) {
  const auto bits = bits_as<std::uint64_t>(value);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const auto sign = static_cast<std::size_t>(bits >> 63);
  const std::size_t length = static_cast<std::size_t>(significant) + (leading_digit ? 5 : 6);
  if (biased == 0 || biased == 0x7FF || significant < 4 || significant > 8 ||
      columns > kFieldRoom || length + sign > columns) {
    return nullptr;
  }
  std::uint64_t digits = 0;
  int exponent = 0;
  if (!quick_significant(bits_as<double>(bits & ~(std::uint64_t{1} << 63)), significant,
                         digits, exponent)) {
    return nullptr;
  }
  std::memset(out, ' ', kFieldRoom);
  char* p = out + (columns - length - sign);
  *p = '-';
  p += sign;
  if (leading_digit) {
    // d.ddd: the digits one place on, the first then moved before the point.
    write_short_digits(p + 1, static_cast<std::uint32_t>(digits), significant);
    p[0] = p[1];
    p[1] = '.';
    p += significant + 1;
  } else {
    ++exponent;  // 0.ddd
    std::memcpy(p, "0.", 2);
    write_short_digits(p + 2, static_cast<std::uint32_t>(digits), significant);
    p += significant + 2;
  }
  const int shown = exponent < 0 ? -exponent : exponent;  // at most 37 here
  p[0] = letter;
  p[1] = exponent < 0 ? '-' : '+';
  std::memcpy(p + 2, &kDigitPairs[2 * static_cast<std::size_t>(shown)], 2);
  return out + columns;
}

// The exponents of the quick 1PE fields, "E-32" .. "E+31", four characters
// each.
constexpr int kFirstQuickDecade = -32;
constexpr auto kExponentTexts = [] {
  std::array<char, 4 * 64> texts{};
  for (std::size_t i = 0; i < 64; ++i) {
    const int decade = static_cast<int>(i) + kFirstQuickDecade;
    const int shown = decade < 0 ? -decade : decade;
    texts[4 * i] = 'E';
    texts[4 * i + 1] = decade < 0 ? '-' : '+';
    texts[4 * i + 2] = static_cast<char>('0' + shown / 10);
    texts[4 * i + 3] = static_cast<char>('0' + shown % 10);
  }
  return texts;
}();

// 1PEw.d of the decimal counts of the report's columns, the digit count
// fixed when compiled: the quick product as above, its decade and powers
// checked against the tables once, the digits by pairs with no choice left to
// make at run time, the exponent letter, its sign and its two digits in one
// copy from a table; zero too. Null, with nothing written, for any value or
// field the quick product does not settle.
template <int kSignificant>
[[gnu::always_inline]] inline char* quick_scientific_field(char* out, std::size_t columns,
                                                           double value) {
  static_assert(kSignificant >= 2 && kSignificant <= 8);
  // The decades taken below (one past the table's for a rounding up) have
  // their exponent texts.
  static_assert(kSignificant - 1 - kExactDecades >= kFirstQuickDecade &&
                kExactDecades + 1 < kFirstQuickDecade + 64);
  constexpr std::size_t length = kSignificant + 5;  // d.ddd and E+xx
  const auto bits = bits_as<std::uint64_t>(value);
  const auto sign = static_cast<std::size_t>(bits >> 63);
  if (columns > kFieldRoom || length + sign > columns) return nullptr;
  const auto biased = static_cast<unsigned>((bits >> 52) & 0x7FF);
  std::uint64_t digits = 0;
  int exponent = 0;
  if (biased - 1 >= 0x7FE) {
    // Subnormals, infinities and NaNs go on; zero is all zeros.
    if ((bits << 1) != 0) return nullptr;
  } else {
    // From the decade guessed from the binary exponent: where the guess lies
    // in this range the power of the decade above and those of both products
    // lie within the table.
    const int estimate = floor_log10_pow2(static_cast<int>(biased) - 1023, false);
    constexpr int kLowest = kSignificant - 1 - kExactDecades;
    constexpr int kHighest = kExactDecades - 1;
    if (static_cast<unsigned>(estimate - kLowest) > static_cast<unsigned>(kHighest - kLowest)) {
      return nullptr;
    }
    const double magnitude = bits_as<double>(bits & ~(std::uint64_t{1} << 63));
    exponent =
        estimate +
        (magnitude >= kScalePowers[static_cast<std::size_t>(estimate + 1 + kExactDecades)] ? 1 : 0);
    const double scaled =
        magnitude *
        kScalePowers[static_cast<std::size_t>(kSignificant - 1 - exponent + kExactDecades)];
    const auto whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled));
    const double fraction = scaled - static_cast<double>(static_cast<std::int64_t>(whole));
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-50) return nullptr;
    digits = whole + (fraction > 0.5 ? 1 : 0);
    constexpr std::uint64_t kTop = kPowersOfTen[kSignificant];
    if (digits >= kTop) {
      // Rounded up to the first number of the decade above (the value lies
      // below its exact power, so no further), which is its own rounding
      // there.
      if (digits != kTop) return nullptr;
      digits = kTop / 10;
      ++exponent;
    }
    if (digits < kTop / 10) return nullptr;
  }
  std::memset(out, ' ', kFieldRoom);
  char* p = out + (columns - length - sign);
  *p = '-';
  p += sign;
  // d.ddd: the digits one place on, the first then moved before the point.
  write_short_digits(p + 1, static_cast<std::uint32_t>(digits), kSignificant);
  p[0] = p[1];
  p[1] = '.';
  std::memcpy(p + kSignificant + 1,
              &kExponentTexts[4 * static_cast<std::size_t>(exponent - kFirstQuickDecade)], 4);
  return out + columns;
}

// 1PEw.d of any field: the general quick path, else the exact arithmetic.
[[gnu::noinline]] char* scientific_field_apart(char* out, int width, int decimals, double value) {
  check_exponent_form(width, decimals, true);
  if (char* end = quick_exponent_field(out, static_cast<std::size_t>(width), decimals + 1, value,
                                       true, 'E')) {
    return end;
  }
  return exponent_field(out, width, decimals, value, true, 'E');
}

// ---- the fixed form -----------------------------------------------------------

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

// The body of Fw.d for a magnitude: its digits with the point, in a buffer
// of its own.
class FixedBody {
 public:
  FixedBody(double magnitude, int decimals) {
    char* start = exact_fixed_digits(magnitude, decimals, local_ + sizeof local_);
    if (start != nullptr) {
      text_ = std::string_view(start, static_cast<std::size_t>(local_ + sizeof local_ - start));
      return;
    }
    char* buffer = local_;
    const std::size_t room = kFixedIntegerRoom + static_cast<std::size_t>(decimals) + 2;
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

  // The zero before the point is dropped when the field is too narrow for it
  // (and always in the minimal width), but never when it is the only digit.
  std::string_view in(int width, int decimals, bool negative) const {
    std::string_view body = text_;
    if (decimals > 0 && body[0] == '0' &&
        (width == 0 || body.size() + (negative ? 1 : 0) > static_cast<std::size_t>(width))) {
      body.remove_prefix(1);
    }
    return body;
  }

 private:
  char local_[kFixedIntegerRoom + 64];
  std::string heap_;
  std::string_view text_;
};

void check_fixed_form(int width, int decimals) {
  require(width >= 0 && decimals >= 0, "fixed form needs a width and decimals");
}

// Fw.d in a field of at most kFieldRoom columns with up to 17 decimals,
// from one product of the value with the exact power of ten 10^d, when that
// product lies below 2^52 and its rounding is settled (as for the exponent
// forms): the whole part and the decimals are then written by pairs. Null,
// with nothing written, for any other value or field; the general writer then
// writes it.
[[gnu::always_inline]] inline char* quick_fixed_field(char* out, std::size_t columns, int decimals,
                                                      double value) {
  if (columns > kFieldRoom || decimals > 17) return nullptr;
  const auto bits = bits_as<std::uint64_t>(value);
  const auto sign = static_cast<std::size_t>(bits >> 63);
  const double scaled = bits_as<double>(bits & ~(std::uint64_t{1} << 63)) *
                        kDecades[static_cast<std::size_t>(decimals)];
  if (!(scaled < 0x1p52)) return nullptr;  // also for infinities and NaNs
  const auto whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled));
  const double fraction = scaled - static_cast<double>(static_cast<std::int64_t>(whole));
  if (std::fabs(fraction - 0.5) <= scaled * 0x1p-50) return nullptr;
  const std::uint64_t rounded = whole + (fraction > 0.5 ? 1 : 0);
  const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(decimals)];
  const std::uint64_t integer_part = rounded / unit;
  // The digits before the point, the point and the decimals; the zero before
  // the point goes when the field is too narrow for it.
  int integer_digits = digit_count(integer_part);
  std::size_t length = static_cast<std::size_t>(integer_digits + 1 + decimals);
  if (decimals > 0 && integer_part == 0 && length + sign > columns) {
    integer_digits = 0;
    --length;
  }
  if (length + sign > columns) {
    fill(out, columns, '*');
    return out + columns;
  }
  fill(out, columns, ' ');
  char* p = out + (columns - length - sign);
  *p = '-';
  p += sign;
  if (integer_digits > 0) write_digits_by_pairs(p, integer_part, integer_digits);
  p += integer_digits;
  *p++ = '.';
  if (decimals > 0) write_digits_by_pairs(p, rounded - integer_part * unit, decimals);
  return out + columns;
}

char* fixed_field(char* out, int width, int decimals, double value) {
  const auto columns = static_cast<std::size_t>(width);
  if (char* end = quick_fixed_field(out, columns, decimals, value)) return end;
  if (!std::isfinite(value)) return non_finite_field(out, columns, value);
  const bool negative = std::signbit(value);
  const FixedBody body(std::fabs(value), decimals);
  return place_field(out, columns, negative, body.in(width, decimals, negative));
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

// Takes the zeros that end `digits` (not 0) off, raising the exponent of the
// last digit by one for each: eight at a time, then four, two and one.
void strip_trailing_zeros(std::uint64_t& digits, int& exponent) {
  for (std::uint64_t q = digits / 100000000; q * 100000000 == digits; q = digits / 100000000) {
    digits = q;
    exponent += 8;
  }
  if (const std::uint64_t q = digits / 10000; q * 10000 == digits) {
    digits = q;
    exponent += 4;
  }
  if (const std::uint64_t q = digits / 100; q * 100 == digits) {
    digits = q;
    exponent += 2;
  }
  if (const std::uint64_t q = digits / 10; q * 10 == digits) {
    digits = q;
    exponent += 1;
  }
}

// Writes the shortest form of a value from its shortest digits, as
// characters at `first` (`count` of them, the first not zero, zeros after
// them up to 30 characters on), and the decade of the first, below 15: of the
// fixed form and the exponent form, the fixed form unless the exponent form
// is shorter, as the standard library writes a double. The pieces are moved
// in blocks of a fixed size within the room of `out` and of the digits'
// buffer: a copy of a varying length of a few characters costs as much as
// the conversion itself. At most 25 characters, and no block reaches past the
// room of kFreeRealRoom (32) characters that `out` has.
[[gnu::always_inline]] inline char* lay_out_free_real(char* out, bool negative, const char* first,
                                                      int count, int decade) {
  char* p = out;
  *p = '-';
  p += negative ? 1 : 0;
  const int decade_digits = decade <= -100 ? 3 : 2;
  const int exponent_length = (count > 1 ? count + 1 : count) + 2 + decade_digits;
  const int fixed_length =
      decade >= 0 ? (count > decade + 1 ? count + 1 : decade + 1) : count + 1 - decade;
  if (fixed_length <= exponent_length) {
    if (decade < 0) {
      // 0.000ddd, at most three zeros after the point (else the
      // exponent form is shorter) and 17 digits
      std::memcpy(p, "0.000", 5);
      std::memcpy(p + 1 - decade, first, 24);
    } else if (count <= decade + 1) {
      // ddd000, at most 15 digits
      std::memcpy(p, first, 16);
    } else {
      // dd.ddd, at most 17 digits, 16 of them after the point
      std::memcpy(p, first, 16);
      p[decade + 1] = '.';
      if (decade < 14) {
        std::memcpy(p + decade + 2, first + decade + 1, 16);
      } else {
        std::memcpy(p + decade + 2, first + decade + 1, 8);
      }
    }
    return p + fixed_length;
  }
  // d.dddE-xx, at most 16 digits after the point
  p[0] = first[0];
  p[1] = '.';
  std::memcpy(p + 2, first + 1, 16);
  p += count > 1 ? count + 1 : 1;
  *p++ = 'E';
  *p++ = decade < 0 ? '-' : '+';
  const int shown = decade < 0 ? -decade : decade;
  if (shown >= 100) *p++ = static_cast<char>('0' + shown / 100);
  *p++ = static_cast<char>('0' + shown / 10 % 10);
  *p++ = static_cast<char>('0' + shown % 10);
  return p;
}

// The shortest form by the general search for the shortest digits. Large
// whole numbers, zero, and values beyond the scales of the search are left
// to the standard library's conversion.
[[gnu::noinline]] char* free_real_apart(char* out, double value) {
  if (value == 0.0) {
    *out = '-';
    out += std::signbit(value) ? 1 : 0;
    *out = '0';
    return out + 1;
  }
  std::uint64_t digits = 0;
  int exponent = 0;
  if (std::isfinite(value) && shortest_digits(std::fabs(value), digits, exponent)) {
    strip_trailing_zeros(digits, exponent);
    const int count = digit_count(digits);
    const int decade = exponent + count - 1;
    if (decade < 15) {
      char text[32];
      std::memset(text, '0', sizeof text);
      write_digits_by_pairs(text, digits, count);
      return lay_out_free_real(out, std::signbit(value), text, count, decade);
    }
  }
  char* end = shortest_chars(out, out + kFreeRealRoom, value);
  // Upper-case exponent letter, as a Fortran-style free-format read expects.
  for (char* p = out; p != end; ++p) {
    if (*p == 'e') *p = 'E';
  }
  return end;
}

// ---- the echo of a decimal as read ----------------------------------------------
//
// A decimal of at most kLargestWrittenDigits significant digits is the only
// one of so few digits that reads as its double. Its digits without the zeros
// that end them are then the value's shortest form, and rounded to fewer
// digits they round as the binary value does: no decimal shorter than it (no
// boundary of a rounding) lies between the two, except the decimal itself
// when it lies on a boundary, a tie, which the binary value then settles.

// The digits of a decimal kept as written, sixteen characters in two words,
// the first digit in the lowest byte of `leading`, '0' after the last.
struct DigitWords {
  std::uint64_t leading = 0;
  std::uint64_t trailing = 0;
};

[[gnu::always_inline]] inline DigitWords digit_words(const WrittenDecimal& written) {
  // The digit before the point, then the fraction's from the character after
  // the point on.
  const std::uint64_t fraction = load_bytes(written.first + 2);
  const std::uint64_t fraction_rest = load_bytes(written.first + 10);
  DigitWords words{static_cast<unsigned char>(written.first[0]) | fraction << 8,
                   fraction >> 56 | fraction_rest << 8};
  const auto zeros_after = [](std::uint64_t word, int digits) {
    const std::uint64_t kept = (std::uint64_t{1} << (8 * digits)) - 1;
    return (word & kept) | (kDigitZeros & ~kept);
  };
  if (written.count < 8) {
    words.leading = zeros_after(words.leading, written.count);
    words.trailing = kDigitZeros;
  } else if (written.count < 16) {
    words.trailing = zeros_after(words.trailing, written.count - 8);
  }
  return words;
}

// The significant digits of a decimal kept as written: its sixteen
// characters without the zeros that end them (the first is not zero). Above
// kLargestWrittenDigits its forms are written from the binary value.
[[gnu::always_inline]] inline int significant_written_digits(const DigitWords& words) {
  const std::uint64_t trailing = words.trailing ^ kDigitZeros;
  const std::uint64_t leading = words.leading ^ kDigitZeros;
  return trailing != 0 ? 16 - __builtin_clzll(trailing) / 8
                       : 8 - __builtin_clzll(leading | 1) / 8;
}

}  // namespace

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
  if (char* end =
          quick_exponent_field(out, static_cast<std::size_t>(width), decimals, value, false, 'E')) {
    return end;
  }
  return exponent_field(out, width, decimals, value, false, 'E');
}

char* write_scientific_field(char* out, int width, int decimals, double value) {
  // The report's 1PE fields (three and four decimals) first, each through a
  // path of its own; a negative width or decimal count goes on to be refused.
  const auto columns = static_cast<std::size_t>(width);
  char* end = nullptr;
  if (decimals == 3) {
    end = quick_scientific_field<4>(out, columns, value);
  } else if (decimals == 4) {
    end = quick_scientific_field<5>(out, columns, value);
  }
  return end != nullptr ? end : scientific_field_apart(out, width, decimals, value);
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
  if (width >= 1) {
    char field[kFieldRoom];
    if (quick_fixed_field(field, static_cast<std::size_t>(width), decimals, value) != nullptr) {
      line.append(field, static_cast<std::size_t>(width));
      return;
    }
  }
  if (!std::isfinite(value)) {
    place(line, width, !std::isnan(value) && std::signbit(value),
          non_finite_word(static_cast<std::size_t>(width), value));
    return;
  }
  const bool negative = std::signbit(value);
  const FixedBody body(std::fabs(value), decimals);
  place(line, width, negative, body.in(width, decimals, negative));
}

void append_exponent(std::string& line, int width, int decimals, double value) {
  check_exponent_form(width, decimals, false);
  append_field(line, width, [&](char* out) { write_exponent_field(out, width, decimals, value); });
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

char* write_free_real(char* out, double value) {
  // The shortest digits, when there are 14 or fewer of them: the value
  // rounded to 14 significant digits, when that decimal reads back to it. A
  // double's interval of reals that round to it is narrower than half a step
  // of 14 digits, so a shorter decimal inside it is that same rounding (with
  // zeros after it), and no other of as few digits lies inside. Taken here
  // for magnitudes whose decade the binary exponent tells, with one
  // comparison, to lie within 10^-9 .. 10^13, where the powers of ten of the
  // decade and of the product are in the table, the read back is one
  // division, and the fixed form or a two-digit exponent is written; any
  // other value, and one whose shortest digits are more, goes to the general
  // search.
  const auto bits = bits_as<std::uint64_t>(value);
  const int estimate = floor_log10_pow2(static_cast<int>((bits >> 52) & 0x7FF) - 1023, false);
  constexpr int kDigits = 14;
  if (static_cast<unsigned>(estimate + 9) > 9 + 12) return free_real_apart(out, value);
  const double magnitude = bits_as<double>(bits & ~(std::uint64_t{1} << 63));
  const int decade =
      estimate +
      (magnitude >= kScalePowers[static_cast<std::size_t>(estimate + 1 + kExactDecades)] ? 1 : 0);
  const int last = decade - (kDigits - 1);  // -22 .. 0
  // Below 10^15 (the decade is never guessed more than one too low), so
  // below 2^52, where adding 2^52 rounds it to the nearest whole number,
  // which the low bits of the sum then hold, and the distance to that
  // number is exact.
  const double scaled = magnitude * kScalePowers[static_cast<std::size_t>(kExactDecades - last)];
  const double sum = scaled + 0x1p52;
  const double nearest = sum - 0x1p52;
  // A decimal of 14 or fewer digits makes a whole number within the error of
  // the product (four times that here); a value whose shortest digits are
  // more mostly does not, and leaves at once.
  if (std::fabs(scaled - nearest) > scaled * 0x1p-50) return free_real_apart(out, value);
  // The read back is the exact conversion: a decimal below 2^53 divided by
  // an exact power of ten is one correctly rounded quotient.
  if (nearest / kDecades[static_cast<std::size_t>(-last)] != magnitude) {
    return free_real_apart(out, value);
  }

  // The fourteen digits, the first not zero: six, then eight, by pairs. The
  // zeros that end them are found from the characters, in the last eight
  // that hold a digit other than zero.
  char text[32];
  const std::uint64_t rounded = bits_as<std::uint64_t>(sum) & ((std::uint64_t{1} << 52) - 1);
  const auto high = static_cast<std::uint32_t>(rounded / 100000000);
  // Fourteen digits, as the decade makes them; the check keeps the pairs
  // within their table whatever the rounding gave.
  if (high - 100000 >= 900000) return free_real_apart(out, value);
  const auto low = static_cast<std::uint32_t>(rounded - std::uint64_t{high} * 100000000);
  const std::uint32_t first_pair = high / 10000;
  const std::uint32_t last_four = high - first_pair * 10000;
  const std::uint32_t middle_pair = last_four / 100;
  write_pair(text, first_pair);
  write_pair(text + 2, middle_pair);
  write_pair(text + 4, last_four - middle_pair * 100);
  std::memset(text + 6, '0', 26);
  // The last eight characters that hold a digit other than zero: the first
  // six digits and two of the six zeros after them, or the last eight digits.
  int trailing_zeros = 6;
  const char* last_eight = text;
  if (low != 0) {
    write_eight_digits(text + 6, low);
    trailing_zeros = 0;
    last_eight = text + 6;
  }
  // Those eight hold a digit other than zero: the count of leading zero bits
  // is defined.
  trailing_zeros += __builtin_clzll(load_bytes(last_eight) ^ kDigitZeros) / 8;
  return lay_out_free_real(out, (bits >> 63) != 0, text, kDigits - trailing_zeros, decade);
}

char* write_free_real(char* out, double value, WrittenDecimal written) {
  // Larger whole numbers take the standard library's form.
  if (written.count == 0 || written.decade >= 15) return write_free_real(out, value);
  const DigitWords digits = digit_words(written);
  const int count = significant_written_digits(digits);
  if (count > static_cast<int>(kLargestWrittenDigits)) return write_free_real(out, value);
  char text[48];
  std::memcpy(text, &digits.leading, 8);
  std::memcpy(text + 8, &digits.trailing, 8);
  std::memset(text + 16, '0', 32);
  return lay_out_free_real(out, std::signbit(value), text, count, written.decade);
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
