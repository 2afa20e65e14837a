/*
 * Spreads the wall stiffness, loads, restraints and tie backs over the stations through one
 * StationDataBuilder, writing its heading and wall sections first. In most runs each table row is
 * applied inside the reader callback, so the builder's input line is the line just read. When a
 * design search has moved the tip up, rows are buffered with their line numbers, cut at the tip
 * station N, renumbered from 1 and applied, with begin_loads or begin_supports called again with
 * the reduced count. The tie backs are echoed last.
 */
#include <vector>

#include "common/data.h"
#include "engine/problem_adjustment.h"
#include "engine/steps.h"
#include "input/control.h"
#include "input/support_tables.h"
#include "solver/station_data.h"
#include "wall/tie_backs.h"

namespace lumbor::engine {

void station_data_step(Problem& problem) {
  common::Data& data = problem.data;
  const common::Control& control = data.control;
  solver::StationDataBuilder builder(data, problem.report, problem.units);
  builder.write_heading();
  builder.apply_wall_sections();
  common::FreeReader& reader = problem.reader;
  // A wall whose tip a design search moved up has its tables cut at the tip
  // before they are applied; every other run applies each row right after it
  // is read, so that the reader's line is the row's.
  const bool cut = cuts_station_tables(problem.adjustment);
  // The tip is taken before any row is applied, so every cut uses the same station count.
  const int tip = data.stations.N;
  std::vector<ReadRow<common::LoadRow>> loads;
  std::vector<ReadRow<common::RestraintRow>> restraints;
  std::vector<ReadRow<common::TieBack>> tie_backs;
  input::read_load_table(reader, {[&](int nload) { builder.begin_loads(nload); },
                                  [&](int k, const common::LoadRow& row) {
                                    // The line number is stored with the row because the reader
                                    // has moved on by the time buffered rows are applied.
                                    if (cut) return loads.push_back({row, reader.line_number()});
                                    builder.set_input_line(reader.line_number());
                                    builder.apply_load_row(k, row);
                                  }});
  if (cut) {
    loads = cut_load_rows(loads, tip);
    // The builder already saw the count of the table as read; this second call gives it the count
    // left after the cut.
    builder.begin_loads(static_cast<int>(loads.size()));
    for (std::size_t k = 0; k < loads.size(); ++k) {
      builder.set_input_line(loads[k].line);
      builder.apply_load_row(static_cast<int>(k) + 1, loads[k].row);
    }
  }
  // The input line is set before the derivation so that the builder's messages name the tie back's
  // own line.
  const auto tie_back = [&](int k, const common::TieBack& input, int line) {
    builder.set_input_line(line);
    builder.apply_tie_back(
        k, wall::derive_tie_back(input, k, problem.units, control.HINC, control.WSTRIP, line));
  };
  input::read_support_table(reader, control.NTIE,
                            {[&](int nrest) { builder.begin_supports(nrest); },
                             [&](int k, const common::RestraintRow& row) {
                               if (cut) return restraints.push_back({row, reader.line_number()});
                               builder.set_input_line(reader.line_number());
                               builder.apply_restraint_row(k, row);
                             },
                             [&](int k, const common::TieBack& input) {
                               if (cut) return tie_backs.push_back({input, reader.line_number()});
                               tie_back(k, input, reader.line_number());
                             }},
                            input::count_place("NTIE", control));
  if (cut) {
    restraints = cut_restraint_rows(restraints, tip);
    builder.begin_supports(static_cast<int>(restraints.size()));
    for (std::size_t k = 0; k < restraints.size(); ++k) {
      builder.set_input_line(restraints[k].line);
      builder.apply_restraint_row(static_cast<int>(k) + 1, restraints[k].row);
    }
    // Tie backs are not cut; each is derived and checked against the tip, with any error naming
    // its stored line, and then derived again by the tie_back lambda.
    for (std::size_t k = 0; k < tie_backs.size(); ++k) {
      const int number = static_cast<int>(k) + 1;
      const common::TieBack derived = wall::derive_tie_back(
          tie_backs[k].row, number, problem.units, control.HINC, control.WSTRIP, tie_backs[k].line);
      check_tie_back_above_tip(number, derived, tip, tie_backs[k].line);
      tie_back(number, tie_backs[k].row, tie_backs[k].line);
    }
  }
  // The tie-back echo is written only when NTIE is positive.
  if (control.NTIE > 0) {
    wall::echo_tie_backs(problem.report, data.supports.tie_backs, problem.units);
  }
}

void check_below_wall_step(Problem& problem) { solver::check_below_wall(problem.data.stations); }

}  // namespace lumbor::engine
