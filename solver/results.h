#pragma once
// The results of a problem: slope, moment, shear, net force and soil reaction
// of every station from the deflections, the forces in restraints and tie
// backs, the reactions at specified deflections, and the results section of
// the report.
#include <vector>

#include "common/data.h"
#include "common/report_writer.h"
#include "common/station_array.h"
#include "common/units.h"
#include "solver/iteration.h"

namespace lumbor::solver {

// One line of the restraint table: the spring force and couple at a station of
// a restraint row.
struct RestraintResult {
  int station = 0;
  double X = 0.0;  // internal length units
  double force = 0.0;
  double moment = 0.0;
  bool operator==(const RestraintResult&) const = default;
};

// The reaction that holds a specified point: the net force at its station.
struct NodeReaction {
  int point = 0;  // from 1, in input order
  int station = 0;
  double X = 0.0;  // internal length units
  double force = 0.0;
  bool operator==(const NodeReaction&) const = default;
};

struct ResultTables {
  std::vector<RestraintResult> restraints;
  std::vector<NodeReaction> reactions;
};

// A results block can be written unless the loop ended without closure or by
// the deflection limit.
bool solution_is_valid(common::Outcome outcome);

// Derives the station results from the deflections `w` (stations -1 .. N+1 as
// the solver left them) and the iteration's soil reaction, with the EI the
// iteration left in data.stations; fills data.solution (stations 0 .. N and the
// tie-back forces), and returns the restraint and reaction tables.
ResultTables compute_results(common::Data& data, const IterationOutcome& iteration,
                             const common::StationArray& w);

// The results section of the report: heading and iteration count, then either
// the warning of a failed iteration or the station, restraint, tie-back and
// node-reaction tables.
void write_results(common::ReportWriter& report, const common::Data& data,
                   const common::UnitSystem& units, const ResultTables& tables);

}  // namespace lumbor::solver
