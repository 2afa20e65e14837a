/*
 * Holds constant tables that describe, for each kind of results row, which members are shown,
 * under what name, as what physical quantity and in what form. shown_real and shown_whole read one
 * value of a row through such a Field, converting depths to shown units and per-increment loads by
 * the increment length. The accessor functions expose each table as a span, and other code, such
 * as the plot-data writer, walks those spans. A nonzero plot_column marks a field the plot data
 * carry, and its value sets the column order there, not its position in the table.
 */
#include "engine/results_fields.h"

namespace lumbor::engine {
namespace {

using common::Quantity;
using F = FieldForm;

// Fields with neither real nor optional set are read as wholes; the water tables are optional and
// yield no value when absent.
constexpr Field<ProblemRecord> kProblem[] = {
    {.name = "increments", .whole = &ProblemRecord::N},
    {.name = "increment_length", .quantity = Quantity::Length, .real = &ProblemRecord::h},
    {.name = "excavation_depth",
     .quantity = Quantity::Depth,
     .real = &ProblemRecord::XEXC,
     .form = F::Depth},
    {.name = "wall_width", .quantity = Quantity::Length, .real = &ProblemRecord::WSTRIP},
    {.name = "tolerance", .quantity = Quantity::Length, .real = &ProblemRecord::DEFTOL},
    {.name = "water_table_behind",
     .quantity = Quantity::Depth,
     .optional = &ProblemRecord::DWTB,
     .form = F::Depth},
    {.name = "water_table_in_front",
     .quantity = Quantity::Depth,
     .optional = &ProblemRecord::DWTE,
     .form = F::Depth},
};

// The plot data carry the depth (as an internal length), the deflection, the
// moment, the shear, the net force, EI and the soil reaction.
using S = common::StationResult;
// The declaration order is the report's; the plot order comes from plot_column, so the soil
// reaction, listed fifth, is the seventh plot column. Station and slope have no plot column and
// stay out of the plot data. The station field has no member: its value is the row index.
constexpr Field<S> kStation[] = {
    {.name = "station", .form = F::RowNumber},
    {.name = "depth",
     .quantity = Quantity::Depth,
     .real = &S::X,
     .form = F::Depth,
     .plot_column = 1},
    {.name = "deflection", .quantity = Quantity::Length, .real = &S::w, .plot_column = 2},
    {.name = "slope", .quantity = Quantity::Slope, .real = &S::slope},
    {.name = "moment", .quantity = Quantity::Moment, .real = &S::M, .plot_column = 3},
    {.name = "shear", .quantity = Quantity::Force, .real = &S::V, .plot_column = 4},
    {.name = "soil_reaction",
     .quantity = Quantity::ForcePerLength,
     .real = &S::soil,
     .plot_column = 7},
    {.name = "net_force", .quantity = Quantity::Force, .real = &S::F, .plot_column = 5},
    {.name = "EI", .quantity = Quantity::Stiffness, .real = &S::EI, .plot_column = 6},
};

using I = solver::IterationRecord;
constexpr Field<I> kHistory[] = {
    {.name = "iteration", .whole = &I::iteration},
    {.name = "stations_over_tolerance", .whole = &I::exceeding},
    {.name = "largest_change", .quantity = Quantity::Length, .real = &I::max_change},
};

using R = solver::RestraintResult;
constexpr Field<R> kRestraint[] = {
    {.name = "station", .whole = &R::station},
    {.name = "depth", .quantity = Quantity::Depth, .real = &R::X, .form = F::Depth},
    {.name = "force", .quantity = Quantity::Force, .real = &R::force},
    {.name = "moment", .quantity = Quantity::Moment, .real = &R::moment},
};

// The forces exist only for a valid solution, as in the report; the plot data
// carry all three.
using T = common::TieBackResult;
// The number has no member and is shown as the row index plus one. Plot columns 1 to 3 follow H,
// Ft and Fa in that order.
constexpr Field<T> kTieBack[] = {
    {.name = "number", .form = F::Ordinal},
    {.name = "station", .whole = &T::station},
    {.name = "depth", .quantity = Quantity::Depth, .real = &T::depth},
    {.name = "horizontal_force_per_station",
     .quantity = Quantity::Force,
     .real = &T::H,
     .solution_only = true,
     .plot_column = 1},
    {.name = "force_per_station",
     .quantity = Quantity::Force,
     .real = &T::Ft,
     .solution_only = true,
     .plot_column = 2},
    {.name = "force_per_tie_back",
     .quantity = Quantity::Force,
     .real = &T::Fa,
     .solution_only = true,
     .plot_column = 3},
};

using N = solver::NodeReaction;
constexpr Field<N> kReaction[] = {
    {.name = "point", .whole = &N::point},
    {.name = "station", .whole = &N::station},
    {.name = "depth", .quantity = Quantity::Depth, .real = &N::X, .form = F::Depth},
    {.name = "force", .quantity = Quantity::Force, .real = &N::force},
};

// Pressures times the width of the wall; the net column holds the load per
// increment the station loads are made from.
using P = common::PressureRecord;
constexpr Quantity kPressure = Quantity::ForcePerLength;
// The net column is the only one marked PerIncrement, so it is divided by the increment length
// when shown; the other pressures are shown as held.
constexpr Field<P> kProfile[] = {
    {.name = "depth", .quantity = Quantity::Depth, .real = &P::depth, .form = F::Depth},
    {.name = "load_per_depth", .quantity = kPressure, .real = &P::net, .form = F::PerIncrement},
    {.name = "total", .quantity = kPressure, .real = &P::total},
    {.name = "earth", .quantity = kPressure, .real = &P::earth},
    {.name = "water", .quantity = kPressure, .real = &P::water},
    {.name = "uniform_surcharge", .quantity = kPressure, .real = &P::uniform_surcharge},
    {.name = "surcharge", .quantity = kPressure, .real = &P::surcharge_table},
    {.name = "apparent", .quantity = kPressure, .real = &P::apparent_earth},
    {.name = "without_surcharge", .quantity = kPressure, .real = &P::net_without_surcharge},
    {.name = "passive", .quantity = kPressure, .real = &P::passive},
    {.name = "at_rest", .quantity = kPressure, .real = &P::at_rest},
};

// Each entry names a station member and the quantity and Shown kind under which its extreme is
// reported.
constexpr ExtremeColumn kExtremes[] = {
    {"deflection", &S::w, Quantity::Length, common::Shown::Deflection},
    {"moment", &S::M, Quantity::Moment, common::Shown::Moment},
    {"shear", &S::V, Quantity::Force, common::Shown::Force},
};

constexpr EnvelopeColumn kEnvelopes[] = {
    {"deflection", &EnvelopeRow::w},
    {"moment", &EnvelopeRow::M},
    {"shear", &EnvelopeRow::V},
};

}  // namespace

// A real member takes precedence over an optional one; an empty optional, or a field with neither,
// yields no value. For example, a net value of 50 with h of 0.5 shows as 100; with h of zero it
// shows unchanged as 50.
template <typename Row>
std::optional<double> shown_real(const Field<Row>& f, const Row& row, const TablePlace& place) {
  double v = 0.0;
  if (f.real != nullptr) {
    v = row.*f.real;
  } else if (f.optional != nullptr && (row.*f.optional).has_value()) {
    v = *(row.*f.optional);
  } else {
    return std::nullopt;
  }
  switch (f.form) {
    case FieldForm::Depth:
      return place.units.shown_depth(v);
    case FieldForm::PerIncrement:
      return place.h != 0.0 ? v / place.h : v;
    default:
      return v;
  }
}

// With no whole member the value is the row's index: a RowNumber field shows the first row as 0,
// an Ordinal field as 1.
template <typename Row>
long long shown_whole(const Field<Row>& f, const Row& row, std::size_t index) {
  if (f.whole != nullptr) return row.*f.whole;
  return static_cast<long long>(index) + (f.form == FieldForm::Ordinal ? 1 : 0);
}

// The templates are defined only here, so each row type used with them elsewhere needs an
// instantiation in this list, or the program fails to link.
#define LUMBOR_SHOWN_VALUES(Row)                                                               \
  template std::optional<double> shown_real(const Field<Row>&, const Row&, const TablePlace&); \
  template long long shown_whole(const Field<Row>&, const Row&, std::size_t);
LUMBOR_SHOWN_VALUES(ProblemRecord)
LUMBOR_SHOWN_VALUES(common::StationResult)
LUMBOR_SHOWN_VALUES(solver::IterationRecord)
LUMBOR_SHOWN_VALUES(solver::RestraintResult)
LUMBOR_SHOWN_VALUES(common::TieBackResult)
LUMBOR_SHOWN_VALUES(solver::NodeReaction)
LUMBOR_SHOWN_VALUES(common::PressureRecord)
#undef LUMBOR_SHOWN_VALUES

std::span<const Field<ProblemRecord>> problem_fields() { return kProblem; }
// Each span views a constant array with static lifetime, so it stays valid for the life of the
// program.
std::span<const Field<common::StationResult>> station_fields() { return kStation; }
std::span<const Field<solver::IterationRecord>> history_fields() { return kHistory; }
std::span<const Field<solver::RestraintResult>> restraint_fields() { return kRestraint; }
std::span<const Field<common::TieBackResult>> tie_back_fields() { return kTieBack; }
std::span<const Field<solver::NodeReaction>> reaction_fields() { return kReaction; }
std::span<const Field<common::PressureRecord>> pressure_fields() { return kProfile; }
std::span<const ExtremeColumn> extreme_columns() { return kExtremes; }
std::span<const EnvelopeColumn> envelope_columns() { return kEnvelopes; }

}  // namespace lumbor::engine
