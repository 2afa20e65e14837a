#pragma once
// A problem run as its input gives it but for one change made to its parsed
// records: every layer's strengths divided by a factor (the strength
// reduction of a factor-of-safety search), or the tip of the wall moved by
// whole increments (the search for the required embedment). The change is made
// right after the records it touches are read and before anything is generated
// from them, so the earth pressure and the p-y curves are made from the changed
// soil and the stations of the changed wall. Nothing is done to the input text.
#include <vector>

#include "common/data.h"

namespace lumbor::engine {

struct ProblemAdjustment {
  // Divides tan(phi), the cohesion of clays and silt (their undrained strength)
  // and the compressive strength of rock of every layer, top and bottom; 1
  // leaves the soil as given.
  double strength_divisor = 1.0;
  // Increments added to the wall at its tip (negative: cut from it): the grid
  // and the last wall section are extended or cut, everything else stays.
  int tip_increments = 0;
};

// What a host of adjusted runs reads of each problem besides its results: the
// control records and the wall as the run used them.
struct ProblemFacts {
  common::Control control;
  common::Wall wall;
  bool strengths_reduced = false;  // the problem had soil layers and they were reduced
  std::vector<common::TieBack> tie_backs;  // as given, in input order
};

// The grid moved with the tip, right after control record 2 is read. A grid
// left with fewer than one or more than the most increments is refused.
void move_tip_of_grid(common::Control& control, const ProblemAdjustment& adjustment);

// The bottom of the last wall section moved with the tip. A tip moved above the
// top of that section is refused.
void move_tip_of_wall(common::Wall& wall, const common::Control& control,
                      const ProblemAdjustment& adjustment);

// The soil layers as the adjusted problem sees them, right after they are read:
// strengths divided, and a wall moved below the deepest layer finds that layer
// continued (its values carried on at their gradient) to two increments below
// the new tip, where the curves of the tip are made. Returns whether any layer
// was reduced.
bool adjust_soil(common::Soil& soil, const common::Stations& stations,
                 const ProblemAdjustment& adjustment);

// Whether the station tables are cut at the tip: only when the tip is moved up.
inline bool cuts_station_tables(const ProblemAdjustment* adjustment) {
  return adjustment != nullptr && adjustment->tip_increments < 0;
}

// A row of the loads or restraint table as read, with the input line it came from.
template <typename Row>
struct ReadRow {
  Row row;
  int line = 0;
};

// The loads table of a wall whose tip was moved up to station `tip`, as an
// engineer shortening the wall would rewrite it: a segment lying below the tip
// (starting at or below it and reaching beyond) is dropped, a segment crossing
// the tip ends there with its values taken at the tip, and a chain whose rest
// lies below ends at its last station within the wall. Rows with a continuation
// code other than 1 or 2 are left as read, for their message.
std::vector<ReadRow<common::LoadRow>> cut_load_rows(
    const std::vector<ReadRow<common::LoadRow>>& rows, int tip);

// The restraint table cut as the loads table; a restraint acting below the
// tip is refused: the shorter wall would lose a support it was given.
std::vector<ReadRow<common::RestraintRow>> cut_restraint_rows(
    const std::vector<ReadRow<common::RestraintRow>>& rows, int tip);

// The specified pressure of a wall whose tip was moved up to depth `length`:
// records below it dropped, and one at the tip with the values interpolated
// there when the profile went on below it.
void cut_pressure_profile(common::PressureProfile& profile, double length);

// A tie back below the tip is refused, naming it: the shorter wall cannot carry it.
void check_tie_back_above_tip(int k, const common::TieBack& tie_back, int tip, int line);

}  // namespace lumbor::engine
