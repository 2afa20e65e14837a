// The angle constants hold the single-precision values the method gives them,
// widened to double, and the conversions divide and multiply in its order: the
// sixth digit of an earth-pressure coefficient and the last digits of a curve
// carry the difference from the exact values.
#include "common/angles.h"

#include <gtest/gtest.h>

namespace lumbor::common {
namespace {

TEST(Angles, ConstantsAreTheWidenedSinglePrecisionValues) {
  EXPECT_EQ(kPi, 3.1415998935699463);
  EXPECT_EQ(kDegreesPerRadian, 57.295799255371094);
  EXPECT_EQ(kPiDouble, 3.141592653589793);
}

TEST(Angles, ConversionsUseTheMethodsConstants) {
  struct Case {
    const char* name;
    double got, expected;
  } const cases[] = {
      {"30 degrees with pi as 3.1416", radians(30.0), 30.0 * 3.1415998935699463 / 180.0},
      {"30 degrees with pi in double precision", radians(30.0, kPiDouble),
       30.0 * 3.141592653589793 / 180.0},
      {"back to degrees with pi as 3.1416", degrees(30.0 * 3.1415998935699463 / 180.0), 30.0},
      {"45 degrees by the divisor 57.2958", radians_by_57(45.0), 45.0 / 57.295799255371094},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(c.got, c.expected);
  }
  // The two conversions differ: 180/3.1416 is 57.29564, not 57.2958.
  EXPECT_GT(radians(45.0) - radians_by_57(45.0), 1e-6);
}

}  // namespace
}  // namespace lumbor::common
