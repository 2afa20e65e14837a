#pragma once
// Each table of the results record described once: its fields in the order the
// documents show them, each with the name the JSON document and the Python
// package give it, the quantity it measures (whose unit label the problem's
// unit system gives) and where a row holds it. The JSON document, the Python
// extension, the byte form of a record, the batch summary and the results
// block of the plot data walk these lists instead of naming the fields again.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "common/data.h"
#include "common/display_units.h"
#include "common/units.h"
#include "engine/results_record.h"
#include "solver/iteration.h"
#include "solver/results.h"

namespace lumbor::engine {

// How a field is shown from what its row holds.
enum class FieldForm {
  AsHeld,
  Depth,         // an internal length, shown in the depth unit (feet or metres)
  PerIncrement,  // a load per increment, shown per unit depth (divided by the increment)
  RowNumber,     // held by no member: the row's place in its table, from 0 (a station)
  Ordinal,       // held by no member: the row's place in its table, from 1
};

template <typename Row>
struct Field {
  std::string_view name;
  common::Quantity quantity = common::Quantity::None;
  // Where the row holds the value: one of these, none for a row number.
  double Row::*real = nullptr;
  int Row::*whole = nullptr;
  std::optional<double> Row::*optional = nullptr;
  FieldForm form = FieldForm::AsHeld;
  // Shown only for a problem with a valid solution, as in the report.
  bool solution_only = false;
  // Column of the results block of the plot data (from 1); 0: not written there.
  int plot_column = 0;

  bool is_whole() const {
    return whole != nullptr || form == FieldForm::RowNumber || form == FieldForm::Ordinal;
  }
  // Held by a member of the row, so the byte form of a record carries it.
  bool held() const { return real != nullptr || whole != nullptr || optional != nullptr; }
};

// What a shown value depends on besides its row.
struct TablePlace {
  const common::UnitSystem& units;
  double h = 0.0;  // the increment length of the problem
};

// The value of a real field as the documents show it; nothing for an optional
// value that is absent. Made for the rows of the tables below.
template <typename Row>
std::optional<double> shown_real(const Field<Row>& f, const Row& row, const TablePlace& place);

// The value of a whole-number field; `index` is the row's place in its table.
template <typename Row>
long long shown_whole(const Field<Row>& f, const Row& row, std::size_t index);

// The scalars of a problem that are numbers: the grid, the excavation, the
// wall width, the tolerance and the water tables.
std::span<const Field<ProblemRecord>> problem_fields();
// Station 0 .. N of a valid solution.
std::span<const Field<common::StationResult>> station_fields();
// One line of the iteration monitoring.
std::span<const Field<solver::IterationRecord>> history_fields();
std::span<const Field<solver::RestraintResult>> restraint_fields();
std::span<const Field<common::TieBackResult>> tie_back_fields();
std::span<const Field<solver::NodeReaction>> reaction_fields();
// The earth-pressure profile as the solver's loads were made from it.
std::span<const Field<common::PressureRecord>> pressure_fields();

// How a host hands a table on whole: a list of rows, or a column per field
// (the long tables of numbers, as arrays).
enum class TableShape { Rows, Columns };

// Calls visit(name, fields, rows, shape) for each table of `p`, in the order
// the documents show them.
template <typename Visit>
void visit_tables(const ProblemRecord& p, Visit&& visit) {
  visit("history", history_fields(), p.history, TableShape::Columns);
  visit("stations", station_fields(), p.stations, TableShape::Columns);
  visit("restraints", restraint_fields(), p.restraints, TableShape::Rows);
  visit("tie_backs", tie_back_fields(), p.tie_backs, TableShape::Rows);
  visit("node_reactions", reaction_fields(), p.reactions, TableShape::Rows);
  visit("earth_pressure", pressure_fields(), p.pressure.records, TableShape::Columns);
}

// A station column whose largest value a summary tells: the deflection, the
// moment and the shear.
struct ExtremeColumn {
  std::string_view name;  // as the station table names the column
  double common::StationResult::*column;
  common::Quantity quantity;
  common::Shown shown;  // as a person reads it
};
std::span<const ExtremeColumn> extreme_columns();

// A column of the stage envelopes.
struct EnvelopeColumn {
  std::string_view name;
  EnvelopeValue EnvelopeRow::*column;
};
std::span<const EnvelopeColumn> envelope_columns();

}  // namespace lumbor::engine
