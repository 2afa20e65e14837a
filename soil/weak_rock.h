#pragma once
// P-y curves of weak rock (Reese, 1997): the compressive strength reduced by
// the rock quality designation, an initial modulus that grows with the depth
// into rock, and a fourth-root curve up to the ultimate resistance.
#include <array>

namespace lumbor::soil {

struct WeakRockSide {
  double qa = 0.0;   // mean compressive strength from the top of the layer down
  double RQD = 0.0;  // rock quality designation, percent
  double krm = 0.0;  // strain factor
  double Eir = 0.0;  // initial rock modulus
  double b = 0.0;    // width of the wall element
  double xr = 0.0;   // depth into rock
};

struct WeakRockCurve {
  double alpha_r = 0.0;  // strength reduction
  double pur = 0.0;      // ultimate resistance
  double Mir = 0.0;      // initial modulus
  double yrm = 0.0;      // krm·b
  double yA = 0.0;       // where the initial line meets the fourth-root curve
  std::array<double, 17> y{}, p{};
};

WeakRockCurve weak_rock_points(const WeakRockSide& side);

}  // namespace lumbor::soil
