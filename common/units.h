#pragma once
// The unit system of a problem, made once from IUNIT: the labels of the report
// headings and every quantity that differs between English units (inches and
// pounds inside, depths shown in feet) and SI units (metres and kilonewtons).
// No other file branches on IUNIT.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace lumbor::common {

// What a value of the results measures, as the results documents name its
// unit: a whole number or a ratio has none.
enum class Quantity { None, Depth, Length, Force, Moment, ForcePerLength, Stiffness, Slope };
inline constexpr std::size_t kQuantities = 8;

// The name the results documents give the quantity ("force_per_length").
std::string_view quantity_name(Quantity quantity);

struct UnitSystem {
  // IUNIT 2 selects SI, any other value the English system (an IUNIT other
  // than 1 or 2 is refused by the run before anything is computed).
  static UnitSystem of(int IUNIT);

  int IUNIT = 1;  // as read: the plot-data file repeats it
  bool si = false;
  std::string_view name = "English";  // "English" / "SI"

  // The unit of each quantity as the results documents write it: "ft", "in",
  // "lb", "lb-in", "lb/in", "lb-in^2", "rad" / "m", "m", "kN", "kN-m", "kN/m",
  // "kN-m^2", "rad".
  std::string_view label(Quantity quantity) const {
    return labels[static_cast<std::size_t>(quantity)];
  }
  std::array<std::string_view, kQuantities> labels{"", "ft", "in", "lb", "lb-in", "lb/in",
                                                   "lb-in^2", "rad"};

  // Labels of the report headings.
  std::string length;         // " IN" / "  M"
  std::string force;          // " LBS" / "  KN"
  std::string length_short;   // "IN" / " M"
  std::string force_short;    // "LBS" / " KN"
  std::string depth;          // " FT" / "  M" (the three characters shown)
  std::string depth_short;    // "FT" / " M"
  std::string section_dim;    // "IN" / "MM"
  std::string section_force;  // "LBS" / " KN"
  // The soil information table names its stress and unit-weight units.
  std::string stress_name;          // "PSI" / "kPa"
  std::string unit_weight_heading;  // "PCI" / "kN/M^3", centred in 13 columns

  // Depths and heights given in the input are feet in English units and
  // metres in SI; inside, lengths are inches or metres.
  double internal_per_depth_unit = 12.0;
  // Unit weight of water: 0.036 lb/in^3 or 9.81 kN/m^3, single-precision values.
  double water_unit_weight = static_cast<double>(0.036f);
  // The small depth offset of the first and last curve of a soil layer.
  double small_depth_offset = 0.1;
  // One foot in internal length: the length scale of the retained-soil springs.
  double one_foot = 12.0;
  // Deflection at the two ends of a retained-soil spring (towards the backfill
  // and towards the excavation).
  double spring_end = 40.0;
  // Steps of the earth-pressure profile per internal length unit.
  int pressure_steps_per_length = 1;
  // A long earth-pressure profile prints every this many records.
  int printed_pressure_stride = 6;
  // P4 of an elastic section is given in mm^4 in SI; the wall model works in
  // m^4. The divisor is 10^12 as single precision holds it.
  double inertia_per_analysis_inertia = 1.0;
  // Surcharge distances are given in millimetres in SI.
  double surcharge_distance_per_length = 1.0;

  // A depth held inside shown in the depth unit (feet or metres).
  double shown_depth(double internal) const { return internal / internal_per_depth_unit; }
  // A depth given in the depth unit, inside.
  double internal_depth(double given) const { return internal_per_depth_unit * given; }
  // The station of a depth given in the depth unit, on a grid of increment h.
  int station_of_depth(double given, double h) const;
  // The moment of inertia the wall model takes from a section's P4.
  double analysis_inertia(double P4) const { return P4 / inertia_per_analysis_inertia; }
  // A surcharge distance as given, in internal length.
  double surcharge_distance(double given) const { return given / surcharge_distance_per_length; }
};

// Compound unit labels, written piece by piece as the headings show them:
// a quotient ("LBS" "/" "IN" "**" "2"), a product ("LBS" "-" "IN" "**" "2")
// and a power ("IN" "**" "4"). An exponent of 1 writes no power.
std::string per(std::string_view numerator, std::string_view denominator, int exponent = 1);
std::string times(std::string_view first, std::string_view second, int exponent = 1);
std::string power(std::string_view base, int exponent);

}  // namespace lumbor::common
