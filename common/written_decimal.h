#pragma once
// A real as it stands in a file, in the scientific form with one digit, not
// zero, before the point ("4.304095161E+01"): where its digits are and the
// power of ten of the first. A reader that keeps it lets a value echoed as
// read be written from these characters, which decide the shortest form and
// the roundings of the report for a decimal of 15 or fewer significant
// digits. It points into the reader's text and is good until the next read.
#include <cstdint>

namespace lumbor::common {

struct WrittenDecimal {
  // The digit before the point; the point, then the digits of the fraction,
  // follow it, and at least 24 more characters of the reader's text.
  const char* first = nullptr;
  int count = 0;   // digits, 1 to 16; 0 when the decimal was not kept
  int decade = 0;  // the power of ten of the first digit
};

}  // namespace lumbor::common
