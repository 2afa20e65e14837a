#include "common/display_units.h"

#include <cmath>
#include <cstdio>

namespace lumbor::common {

DisplayUnits DisplayUnits::of(int IUNIT, double WSTRIP) {
  DisplayUnits d;
  d.si_ = IUNIT == 2;
  d.per_wall_length_ = std::isfinite(WSTRIP) && WSTRIP > 0.0;
  auto set = [&d](Shown what, const char* unit, double factor, int decimals) {
    d.table_[static_cast<int>(what)] = {unit, factor, decimals};
  };
  if (d.si_) {
    // Lengths in metres, forces in kilonewtons, the width in metres.
    const double per_m = d.per_wall_length_ ? 1.0 / WSTRIP : 1.0;
    set(Shown::Depth, "m", 1.0, 2);
    set(Shown::Deflection, "mm", 1000.0, 1);
    set(Shown::Slope, "rad", 1.0, 5);
    set(Shown::CurveDeflection, "mm", 1000.0, 2);
    set(Shown::CurveResistance, "kN/m", 1.0, 1);
    set(Shown::TieBackForce, "kN", 1.0, 1);
    if (d.per_wall_length_) {
      set(Shown::Moment, "kN·m/m", per_m, 1);
      set(Shown::Force, "kN/m", per_m, 1);
      set(Shown::Pressure, "kPa", per_m, 1);
      set(Shown::Stiffness, "kN·m²/m", per_m, 0);
    } else {
      set(Shown::Moment, "kN·m", 1.0, 1);
      set(Shown::Force, "kN", 1.0, 1);
      set(Shown::Pressure, "kN/m", 1.0, 1);
      set(Shown::Stiffness, "kN·m²", 1.0, 0);
    }
    return d;
  }
  // Lengths in inches, forces in pounds, the width in inches: a value for the
  // width times 12/WSTRIP is a value per foot of wall.
  const double per_ft = d.per_wall_length_ ? 12.0 / WSTRIP : 1.0;
  set(Shown::Depth, "ft", 1.0 / 12.0, 2);
  set(Shown::Deflection, "in", 1.0, 3);
  set(Shown::Slope, "rad", 1.0, 5);
  set(Shown::CurveDeflection, "in", 1.0, 3);
  set(Shown::CurveResistance, "lb/in", 1.0, 0);
  set(Shown::TieBackForce, "kip", 1.0 / 1000.0, 1);
  if (d.per_wall_length_) {
    // lb-in -> kip-ft: / 12 / 1000.
    set(Shown::Moment, "kip-ft/ft", per_ft / 12000.0, 2);
    set(Shown::Force, "kip/ft", per_ft / 1000.0, 2);
    // lb/in of depth over the width in inches is psi; 144 psf to the psi.
    set(Shown::Pressure, "psf", 144.0 / WSTRIP, 0);
    // lb-in² -> kip-ft²: / 144 / 1000.
    set(Shown::Stiffness, "kip-ft²/ft", per_ft / 144000.0, 0);
  } else {
    set(Shown::Moment, "kip-ft", 1.0 / 12000.0, 2);
    set(Shown::Force, "kip", 1.0 / 1000.0, 2);
    set(Shown::Pressure, "kip/ft", 12.0 / 1000.0, 3);
    set(Shown::Stiffness, "kip-ft²", 1.0 / 144000.0, 0);
  }
  return d;
}

std::string fixed_point(double value, int decimals) {
  if (!std::isfinite(value)) return "-";
  int places = decimals;
  const double magnitude = std::fabs(value);
  // A value too small for the usual decimals keeps two significant digits.
  if (magnitude > 0.0 && magnitude < 0.5 * std::pow(10.0, -decimals)) {
    places = 1 - static_cast<int>(std::floor(std::log10(magnitude)));
    if (places > 8) places = 8;
  }
  char buffer[400];  // the largest double in fixed-point has 309 digits
  std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
  std::string text(buffer);
  // A value that rounds to zero shows no sign.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string DisplayUnits::text(Shown what, double engine) const {
  const DisplayQuantity& q = quantity(what);
  return fixed_point(engine * q.factor, q.decimals);
}

std::string DisplayUnits::with_unit(Shown what, double engine) const {
  return text(what, engine) + " " + unit(what);
}

}  // namespace lumbor::common
