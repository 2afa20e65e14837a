#include "common/data.h"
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
  // Each row is applied right after it is read: the reader's line is the row's.
  input::read_load_table(reader, {[&](int nload) { builder.begin_loads(nload); },
                                  [&](int k, const common::LoadRow& row) {
                                    builder.set_input_line(reader.line_number());
                                    builder.apply_load_row(k, row);
                                  }});
  input::read_support_table(
      reader, control.NTIE,
      {[&](int nrest) { builder.begin_supports(nrest); },
       [&](int k, const common::RestraintRow& row) {
         builder.set_input_line(reader.line_number());
         builder.apply_restraint_row(k, row);
       },
       [&](int k, const common::TieBack& input) {
         builder.set_input_line(reader.line_number());
         builder.apply_tie_back(k, wall::derive_tie_back(input, k, problem.units, control.HINC,
                                                         control.WSTRIP, reader.line_number()));
       }},
      input::count_place("NTIE", control));
  if (control.NTIE > 0) {
    wall::echo_tie_backs(problem.report, data.supports.tie_backs, problem.units);
  }
}

void check_below_wall_step(Problem& problem) { solver::check_below_wall(problem.data.stations); }

}  // namespace lumbor::engine
