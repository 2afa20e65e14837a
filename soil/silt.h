#pragma once
// P-y curves of silt, a soil with cohesion and friction: the frictional
// resistance of the sand criterion and the cohesive resistance of the clay
// criterion, joined on the sand curve shape (initial line, parabola, straight
// line, plateau) or, where the initial line cuts the shape short, on a
// trilinear or bilinear curve.
#include <array>

namespace lumbor::soil {

struct SiltSide {
  bool excavation_side = true;
  double phi = 0.0;         // friction angle, radians
  double c = 0.0;           // cohesion
  double gamma_a = 0.0;     // average effective unit weight above
  double b = 0.0;           // width of the wall element
  double w = 0.0;           // width of ym and yu: b, or the reference width
  double x = 0.0;           // depth in the resistance formulas
  double Dp = 0.0;          // properties depth below the profile top
  double k = 0.0;           // subgrade modulus constant; the initial modulus is k·x
  double r = 1.0;           // spacing ratio
  double theta = 0.0;       // slope of the excavation-side ground, radians
  double sigma_v = 0.0;     // backfill overburden at the properties depth (continuous wall)
  double A = 0.0, B = 0.0;  // sand factors at x/w
};

// Which shape the points follow.
enum class SiltShape {
  SandShape = 1,  // initial line, parabola, straight line, plateau
  Trilinear = 2,  // initial line meets the straight segment
  Bilinear = 3,   // initial line meets the plateau
};

struct SiltCurve {
  double pst = 0.0, psd = 0.0;  // frictional wedge and flow resistance
  double p_phi = 0.0;           // frictional resistance
  double pc = 0.0;              // cohesive resistance
  double pu = 0.0, pm = 0.0;    // at yu and at ym
  double ym = 0.0, yu = 0.0;
  SiltShape shape = SiltShape::SandShape;
  std::array<double, 17> y{}, p{};
};

// The passive coefficient of a continuous wall with a wall friction of 10
// degrees against excavation ground sloping at theta; negative when the slope
// is steeper than the friction angle, where the coefficient does not exist.
double silt_continuous_wall_coefficient(double phi, double theta);

// Throws std::domain_error when the wall is continuous and the excavation
// ground is steeper than the friction angle.
SiltCurve silt_points(const SiltSide& side);

}  // namespace lumbor::soil
