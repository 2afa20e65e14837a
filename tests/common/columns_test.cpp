// A row written from its layout: each column in its number form and width.
#include "common/columns.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace lumbor::common {
namespace {

constexpr Column kRow[] = {blanks(2),   integer(4),      blanks(1),
                           fixed(8, 2), exponent(11, 3), scientific(10, 3)};

TEST(Columns, EachColumnInItsFormAndWidth) {
  std::ostringstream os;
  ReportWriter report(os);
  write_row(report, kRow, {12, -3.14159, 1234.5, -0.0012345});
  // "  " + I4 "  12" + " " + F8.2 "   -3.14" + E11.3 "  0.123E+04"
  // + 1PE10.3 "-1.234E-03" (the double nearest 0.0012345 lies below the half).
  EXPECT_EQ(os.str(), "    12    -3.14  0.123E+04-1.234E-03\n");
}

TEST(Columns, ValuesMustMatchTheLayout) {
  std::ostringstream os;
  ReportWriter report(os);
  EXPECT_THROW(write_row(report, kRow, {1, 2, 3}), std::invalid_argument);
  EXPECT_THROW(write_row(report, kRow, {1, 2, 3, 4, 5}), std::invalid_argument);
  EXPECT_EQ(os.str(), "");  // nothing of a refused row is written
}

}  // namespace
}  // namespace lumbor::common
