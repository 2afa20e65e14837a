/*
 * Gives the labels and conversion constants of the two unit systems, the names of the quantities,
 * and helpers that compose unit labels from parts with an optional exponent.
 */
#include "common/units.h"

#include "common/stations.h"

namespace lumbor::common {
namespace {

std::string with_exponent(std::string label, int exponent) {
  // An exponent of 1 leaves the label bare: per("kN", "m", 2) gives kN/m**2, and times("kN", "m",
  // 2) gives kN-m**2.
  if (exponent != 1) label += "**" + std::to_string(exponent);
  return label;
}

}  // namespace

std::string_view quantity_name(Quantity quantity) {
  // The table is indexed by the Quantity's underlying value, so the names must follow the enum's
  // order; the first entry is empty.
  static constexpr std::array<std::string_view, kQuantities> kNames{
      "", "depth", "length", "force", "moment", "force_per_length", "stiffness", "slope"};
  return kNames[static_cast<std::size_t>(quantity)];
}

UnitSystem UnitSystem::of(int IUNIT) {
  UnitSystem u;
  u.IUNIT = IUNIT;
  // Every code other than 2 gets the inch-pound labels and returns early, keeping the other
  // members' initial values.
  if (IUNIT != 2) {
    u.length = " IN";
    u.force = " LBS";
    u.length_short = "IN";
    u.force_short = "LBS";
    u.depth = " FT";
    u.depth_short = "FT";
    u.section_dim = "IN";
    u.section_force = "LBS";
    u.stress_name = "PSI";
    u.unit_weight_heading = "     PCI     ";
    return u;
  }
  u.si = true;
  u.name = "SI";
  u.labels = {"", "m", "m", "kN", "kN-m", "kN/m", "kN-m^2", "rad"};
  u.length = "  M";
  u.force = "  KN";
  u.length_short = " M";
  u.force_short = " KN";
  u.depth = "  M";
  u.depth_short = " M";
  u.section_dim = "MM";
  u.section_force = " KN";
  u.stress_name = "kPa";
  u.unit_weight_heading = "   kN/M^3    ";
  u.internal_per_depth_unit = 1.0;
  // 9.81 is rounded to float first and then widened, so the value is the float nearest 9.81, not
  // the double nearest it.
  u.water_unit_weight = static_cast<double>(9.81f);
  u.small_depth_offset = 0.01;
  u.one_foot = 0.3048;
  u.spring_end = 1.0;
  u.pressure_steps_per_length = 20;
  u.printed_pressure_stride = 4;
  u.inertia_per_analysis_inertia = 999999995904.0;
  u.surcharge_distance_per_length = 1000.0;
  return u;
}

int UnitSystem::station_of_depth(double given, double h) const {
  // The depth is converted to internal units and divided by the increment h; for example, 7.5 over
  // h = 3 is 2.5 increments, which rounds away from zero to station 3.
  return nearest_station(internal_depth(given) / h);
}

std::string per(std::string_view numerator, std::string_view denominator, int exponent) {
  std::string label(numerator);
  label += "/";
  label += denominator;
  return with_exponent(std::move(label), exponent);
}

std::string times(std::string_view first, std::string_view second, int exponent) {
  std::string label(first);
  label += "-";
  label += second;
  return with_exponent(std::move(label), exponent);
}

std::string power(std::string_view base, int exponent) {
  return with_exponent(std::string(base), exponent);
}

}  // namespace lumbor::common
