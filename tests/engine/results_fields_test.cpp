// The description of the results tables: values shown as the documents show
// them, worked out by hand, and names that a document can key by.
#include "engine/results_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lumbor::engine {
namespace {

template <typename Row>
const Field<Row>& named(std::span<const Field<Row>> fields, std::string_view name) {
  for (const Field<Row>& f : fields) {
    if (f.name == name) return f;
  }
  std::string what("no field ");
  what.append(name);
  throw std::logic_error(what);
}

TEST(ResultsFields, ValuesAsTheDocumentsShowThem) {
  const common::UnitSystem english = common::UnitSystem::of(1);
  const common::UnitSystem si = common::UnitSystem::of(2);
  common::StationResult station;
  station.X = 30.0;
  station.w = -0.125;
  // A depth held in inches shows in feet; in SI, metres both.
  EXPECT_EQ(shown_real(named(station_fields(), "depth"), station, {english, 12.0}), 2.5);
  EXPECT_EQ(shown_real(named(station_fields(), "depth"), station, {si, 0.5}), 30.0);
  EXPECT_EQ(shown_real(named(station_fields(), "deflection"), station, {english, 12.0}), -0.125);
  EXPECT_EQ(shown_whole(named(station_fields(), "station"), station, 4), 4);

  // The net load per increment is shown per unit depth; with no increment it
  // is shown as held.
  common::PressureRecord pressure;
  pressure.net = 120.0;
  EXPECT_EQ(shown_real(named(pressure_fields(), "load_per_depth"), pressure, {english, 12.0}), 10.0);
  EXPECT_EQ(shown_real(named(pressure_fields(), "load_per_depth"), pressure, {english, 0.0}), 120.0);

  // A tie back's depth is held as given, in feet; tie backs count from 1.
  common::TieBackResult tie_back;
  tie_back.depth = 8.0;
  EXPECT_EQ(shown_real(named(tie_back_fields(), "depth"), tie_back, {english, 12.0}), 8.0);
  EXPECT_EQ(shown_whole(named(tie_back_fields(), "number"), tie_back, 2), 3);

  // A water table below the tip is none; one above it shows in feet.
  ProblemRecord p;
  EXPECT_FALSE(shown_real(named(problem_fields(), "water_table_behind"), p, {english, 12.0}));
  p.DWTB = 240.0;
  EXPECT_EQ(shown_real(named(problem_fields(), "water_table_behind"), p, {english, 12.0}), 20.0);
}

TEST(ResultsFields, ForcesOfTieBacksOnlyWithASolution) {
  for (const Field<common::TieBackResult>& f : tie_back_fields()) {
    SCOPED_TRACE(std::string(f.name));
    EXPECT_EQ(f.solution_only, f.quantity == common::Quantity::Force);
  }
}

// A document keys a row's values by name: two fields of one name would lose one.
template <typename Row>
void expect_distinct_names(std::span<const Field<Row>> fields, const char* table) {
  std::set<std::string_view> names;
  for (const Field<Row>& f : fields) EXPECT_TRUE(names.insert(f.name).second) << table << " " << f.name;
}

TEST(ResultsFields, NamesAreDistinctInEachTable) {
  expect_distinct_names(problem_fields(), "problem");
  expect_distinct_names(station_fields(), "stations");
  expect_distinct_names(history_fields(), "history");
  expect_distinct_names(restraint_fields(), "restraints");
  expect_distinct_names(tie_back_fields(), "tie backs");
  expect_distinct_names(reaction_fields(), "reactions");
  expect_distinct_names(pressure_fields(), "earth pressure");
}

}  // namespace
}  // namespace lumbor::engine
