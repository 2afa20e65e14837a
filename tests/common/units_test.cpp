// The unit system of a problem: labels of both systems, compound labels as the
// headings print them, and the quantities that differ between the systems.
#include "common/units.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace lumbor::common {
namespace {

struct LabelCase {
  const char* name;
  int IUNIT;
  const char* length;
  const char* force;
  const char* length_short;
  const char* force_short;
  const char* depth;
  const char* depth_short;
  const char* section_dim;
  const char* section_force;
};

// The units the results documents name, quantity by quantity.
TEST(UnitSystem, DocumentLabelOfEachQuantity) {
  struct Case {
    Quantity quantity;
    const char* name;
    const char* english;
    const char* si;
  };
  const Case cases[] = {
      {Quantity::None, "", "", ""},
      {Quantity::Depth, "depth", "ft", "m"},
      {Quantity::Length, "length", "in", "m"},
      {Quantity::Force, "force", "lb", "kN"},
      {Quantity::Moment, "moment", "lb-in", "kN-m"},
      {Quantity::ForcePerLength, "force_per_length", "lb/in", "kN/m"},
      {Quantity::Stiffness, "stiffness", "lb-in^2", "kN-m^2"},
      {Quantity::Slope, "slope", "rad", "rad"},
  };
  static_assert(std::size(cases) == kQuantities);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quantity_name(c.quantity), c.name);
    EXPECT_EQ(UnitSystem::of(1).label(c.quantity), c.english);
    EXPECT_EQ(UnitSystem::of(2).label(c.quantity), c.si);
  }
  EXPECT_EQ(UnitSystem::of(1).name, "English");
  EXPECT_EQ(UnitSystem::of(2).name, "SI");
}

TEST(UnitSystem, LabelsOfEachSystem) {
  const LabelCase cases[] = {
      {"English", 1, " IN", " LBS", "IN", "LBS", " FT", "FT", "IN", "LBS"},
      {"SI", 2, "  M", "  KN", " M", " KN", "  M", " M", "MM", " KN"},
      // The run refuses another IUNIT, but the closing lines of such a run
      // still need labels.
      {"AnyOtherValueIsEnglish", 7, " IN", " LBS", "IN", "LBS", " FT", "FT", "IN", "LBS"},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitSystem u = UnitSystem::of(c.IUNIT);
    EXPECT_EQ(u.IUNIT, c.IUNIT);
    EXPECT_EQ(u.length, c.length);
    EXPECT_EQ(u.force, c.force);
    EXPECT_EQ(u.length_short, c.length_short);
    EXPECT_EQ(u.force_short, c.force_short);
    EXPECT_EQ(u.depth, c.depth);
    EXPECT_EQ(u.depth_short, c.depth_short);
    EXPECT_EQ(u.section_dim, c.section_dim);
    EXPECT_EQ(u.section_force, c.section_force);
  }
}

TEST(UnitSystem, CompoundLabelsArePiecesInOrder) {
  const UnitSystem english = UnitSystem::of(1);
  const UnitSystem si = UnitSystem::of(2);
  EXPECT_EQ(per(english.force_short, english.length_short, 2), "LBS/IN**2");
  EXPECT_EQ(per(si.force, si.length_short, 3), "  KN/ M**3");
  EXPECT_EQ(per(english.force, english.length_short), " LBS/IN");
  EXPECT_EQ(times(english.force, english.length_short, 2), " LBS-IN**2");
  EXPECT_EQ(times(si.length, si.force_short), "  M- KN");
  EXPECT_EQ(power(si.section_dim, 4), "MM**4");
  EXPECT_EQ(per("RAD", english.length_short), "RAD/IN");
}

TEST(UnitSystem, DepthsShownInFeetOrMetres) {
  const UnitSystem english = UnitSystem::of(1);
  const UnitSystem si = UnitSystem::of(2);
  EXPECT_DOUBLE_EQ(english.shown_depth(150.0), 12.5);  // 150 in = 12.5 ft
  EXPECT_DOUBLE_EQ(english.internal_depth(12.5), 150.0);
  EXPECT_EQ(si.shown_depth(3.7), 3.7);
  EXPECT_EQ(si.internal_depth(3.7), 3.7);
  // 10 ft on a 6-in grid is station 20; 2.25 m on a 0.5 m grid rounds 4.5 up.
  EXPECT_EQ(english.station_of_depth(10.0, 6.0), 20);
  EXPECT_EQ(si.station_of_depth(2.25, 0.5), 5);
}

TEST(UnitSystem, QuantitiesOfEachSystem) {
  const UnitSystem english = UnitSystem::of(1);
  const UnitSystem si = UnitSystem::of(2);
  // Water: 62.4 lb/ft^3 = 0.0361 lb/in^3, kept as the single-precision 0.036.
  EXPECT_EQ(english.water_unit_weight, static_cast<double>(0.036f));
  EXPECT_NE(english.water_unit_weight, 0.036);
  EXPECT_EQ(si.water_unit_weight, static_cast<double>(9.81f));
  EXPECT_EQ(english.small_depth_offset, 0.1);
  EXPECT_EQ(si.small_depth_offset, 0.01);
  EXPECT_EQ(english.one_foot, 12.0);
  EXPECT_EQ(si.one_foot, 0.3048);
  EXPECT_EQ(english.spring_end, 40.0);
  EXPECT_EQ(si.spring_end, 1.0);
  EXPECT_EQ(english.pressure_steps_per_length, 1);  // one step per inch
  EXPECT_EQ(si.pressure_steps_per_length, 20);      // 20 steps per metre
  EXPECT_EQ(english.surcharge_distance(250.0), 250.0);
  EXPECT_EQ(si.surcharge_distance(250.0), 0.25);  // millimetres given
  // The soil information table: stress and unit weight named in full.
  EXPECT_EQ(english.stress_name, "PSI");
  EXPECT_EQ(si.stress_name, "kPa");
  EXPECT_EQ(english.unit_weight_heading, "     PCI     ");
  EXPECT_EQ(si.unit_weight_heading, "   kN/M^3    ");
}

}  // namespace
}  // namespace lumbor::common
