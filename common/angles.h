#pragma once
// The angle constants of the method and its conversions between degrees and
// radians. The method holds π and the degrees of a radian as single-precision
// values widened to double, and its results carry the difference (the
// coefficients show it in the sixth digit): each conversion here keeps the
// value and the order of operations the method gives it.

namespace lumbor::common {

// π as the method holds it almost everywhere: 3.1416 in single precision
// (3.1415998935699463).
inline constexpr double kPi = static_cast<double>(3.1416f);

// π to double precision, where a curve family asks for it (silt).
inline constexpr double kPiDouble = 3.141592653589793;

// Degrees per radian of the earth-pressure coefficients and the ground slopes
// of the clay families: 57.2958 in single precision (57.295799255371094), not
// 180/π.
inline constexpr double kDegreesPerRadian = static_cast<double>(57.2958f);

// Degrees to radians with π as `pi` (3.1416 unless a family asks otherwise).
constexpr double radians(double degrees, double pi = kPi) { return degrees * pi / 180.0; }

// Radians to degrees with π as 3.1416: the friction angles printed from the
// radians they were converted to.
constexpr double degrees(double radians) { return radians * 180.0 / kPi; }

// Degrees to radians by the divisor 57.2958.
constexpr double radians_by_57(double degrees) { return degrees / kDegreesPerRadian; }

}  // namespace lumbor::common
