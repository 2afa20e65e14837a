// The earth-pressure option as read from KEP.
#include "pressure/earth_pressure_option.h"

#include <gtest/gtest.h>

namespace lumbor::pressure {
namespace {

// Each KEP code is checked three ways: the option it maps to, whether that option generates, and
// whether it draws the apparent envelope. For example, 3 and 5 give the envelope, while 2 and 4
// only generate.
TEST(EarthPressureOption, EveryCodeAndWhatItGenerates) {
  struct Case {
    int KEP;
    EarthPressureOption option;
    bool generated, envelope;
  };
  const Case cases[] = {
      {-1, EarthPressureOption::NoneUnannounced, false, false},
      {0, EarthPressureOption::None, false, false},
      {1, EarthPressureOption::Specified, false, false},
      {2, EarthPressureOption::Generated, true, false},
      {3, EarthPressureOption::ApparentEnvelope, true, true},
      {4, EarthPressureOption::Springs, true, false},
      {5, EarthPressureOption::CoefficientAndEnvelope, true, true},
      // Every option from 2 on generates; those above 5 plainly.
      {6, EarthPressureOption::Generated, true, false},
  };
  // SCOPED_TRACE tags any failure with the KEP code. The loop runs on past a failed case, so every
  // code gets reported.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.KEP);
    EXPECT_EQ(earth_pressure_option(c.KEP), c.option);
    EXPECT_EQ(generated(c.option), c.generated);
    EXPECT_EQ(apparent_envelope(c.option), c.envelope);
  }
}

}  // namespace
}  // namespace lumbor::pressure
