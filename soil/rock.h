#pragma once
// P-y curves of rock: two straight segments from the shear strength, half the
// compressive strength, up to the resistance b·c, which holds beyond.
#include <array>

namespace lumbor::soil {

struct RockCurve {
  double Es = 0.0;            // initial modulus
  double y1 = 0.0, p1 = 0.0;  // end of the first segment
  double yu = 0.0;            // where the second segment reaches b·c
  std::array<double, 17> y{}, p{};
};

// c the shear strength (half the compressive strength, above 0), b the width.
RockCurve rock_points(double c, double b);

}  // namespace lumbor::soil
