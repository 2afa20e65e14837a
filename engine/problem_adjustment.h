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

}  // namespace lumbor::engine
