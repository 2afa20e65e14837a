#pragma once
// Checks of a problem's geometry on its data as read, before anything is
// analysed: a wall that nothing can hold is refused; data that disagree with
// each other are warned about, and the analysis goes on unchanged.
//
// The run calls both on every problem; `lumbor check`, which reads an input
// without analysing it, calls them on the same data. Neither writes anything:
// the caller prints the warnings (write_geometry_warnings) and records them.
#include <string>
#include <vector>

#include "common/data.h"
#include "common/report_writer.h"
#include "common/units.h"

namespace lumbor::engine {

// One warning: its first line and a second line that says what the analysis
// does about it. Both without the report's indent.
struct GeometryWarning {
  std::string text;    // "WARNING -- ..."
  std::string detail;  // what the analysis does; may be empty
  bool operator==(const GeometryWarning&) const = default;
};

// The wall is held by nothing when the excavation of the soil data is at or
// below its tip (no soil in front of it) and no restraint, tie back, specified
// deflection or slope, user p-y curve or earth-pressure spring acts on it.
// Throws common::InputError naming the two depths in that case. Needs the
// control records, the supports and the soil data (`data.soil.read`); does
// nothing for a problem without soil data.
void refuse_unheld_wall(const common::Data& data, const common::UnitSystem& units);

// The warnings on a problem's geometry, in this order:
// - the grid (NINC x HINC) differs from the height of wall by more than half an
//   increment;
// - the wall sections leave stations of the grid uncovered;
// - the soil layers end above the last station while curves or earth pressure
//   are generated from them;
// - the excavation of control record 2 differs from the soil data's, which the
//   analysis uses;
// - a tie back or a restraint lies below the tip of the wall;
// - a user p-y curve lies at a station no wall section covers;
// - a soil layer has a type code outside 1 to 7.
// `data` holds the problem as read (the control records, the wall sections,
// the supports, the soil data and the user p-y curves).
std::vector<GeometryWarning> geometry_warnings(const common::Data& data,
                                               const common::UnitSystem& units);

// The warning block of the report: for each warning two empty lines, then the
// text and the detail, each after five blanks. Nothing when there is none.
void write_geometry_warnings(common::ReportWriter& report,
                             const std::vector<GeometryWarning>& warnings);

}  // namespace lumbor::engine
