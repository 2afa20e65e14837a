#pragma once
// Values as a person reads them: the engine works in inches and pounds or in
// metres and kilonewtons, and carries every station quantity for the wall
// width of the analysis (WSTRIP). Shown to a person, depths are feet or
// metres, deflections inches or millimetres, moments and forces per foot or
// metre of wall, pressures psf or kPa, all in fixed-point with a number of
// decimals fit for the quantity. The report never uses these: its labels and
// forms are those of common/units and common/format.
#include <string>

namespace lumbor::common {

enum class Shown {
  Depth,             // internal length of a depth -> ft / m
  Deflection,        // internal length -> in / mm
  Slope,             // dw/dx -> rad
  Moment,            // per wall width -> kip-ft/ft / kN·m/m
  Force,             // shear, net force, a horizontal support force, per wall width -> kip/ft / kN/m
  Pressure,          // load per unit depth over the wall width -> psf / kPa
  Stiffness,         // EI per wall width -> kip-ft²/ft / kN·m²/m
  TieBackForce,      // force of one tie back -> kip / kN
  CurveDeflection,   // y of a p-y curve -> in / mm
  CurveResistance,   // p per unit length of wall depth -> lb/in / kN/m
};

struct DisplayQuantity {
  const char* unit = "";
  double factor = 1.0;  // display value = engine value x factor
  int decimals = 2;
};

class DisplayUnits {
 public:
  // The display units of a problem in the unit system IUNIT (2 SI, anything
  // else English) whose analysis carries the wall width WSTRIP (internal
  // length). A width that is not positive cannot be divided by: moments,
  // forces and stiffness are then shown for the width the engine carries and
  // pressures as loads per depth, with units that say so.
  static DisplayUnits of(int IUNIT, double WSTRIP);

  bool si() const { return si_; }
  // Whether per-width quantities are per foot or metre of wall.
  bool per_wall_length() const { return per_wall_length_; }
  const DisplayQuantity& quantity(Shown what) const { return table_[static_cast<int>(what)]; }
  const char* unit(Shown what) const { return quantity(what).unit; }
  double value(Shown what, double engine) const { return engine * quantity(what).factor; }
  // The value in fixed-point with the quantity's decimals; a small value that
  // would show as zero gets decimals for two significant digits (at most 8);
  // a value that is not finite shows as "-".
  std::string text(Shown what, double engine) const;
  // text() followed by a blank and the unit.
  std::string with_unit(Shown what, double engine) const;

 private:
  static constexpr int kCount = 10;
  bool si_ = false;
  bool per_wall_length_ = true;
  DisplayQuantity table_[kCount];
};

// A display value in fixed-point: `decimals` decimals, more for a small value
// that would otherwise show as zero, never a negative zero.
std::string fixed_point(double value, int decimals);

}  // namespace lumbor::common
