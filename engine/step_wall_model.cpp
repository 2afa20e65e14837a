#include "engine/steps.h"
#include "input/wall_tables.h"
#include "wall/cross_sections.h"
#include "wall/wall_echo.h"

namespace lumbor::engine {

// Each table is echoed as soon as it is read, the cross sections with their
// properties table; the generated tables close the echo once every table of
// the wall is in and checked.
void wall_model_step(Problem& problem) {
  const common::Control& control = problem.data.control;
  common::Wall& wall = problem.data.wall;
  common::ReportWriter& report = problem.report;

  input::read_wall_sections(problem.reader, control, wall);
  wall::echo_wall_sections(report, wall, problem.units);

  input::read_cross_sections(problem.reader, control, wall);
  wall::echo_cross_sections(report, wall, problem.units);
  wall::echo_cross_section_properties(report, wall, problem.units);

  input::read_user_ei_sets(problem.reader, control, wall);
  if (control.NNLEI > 0) wall::echo_user_ei_sets(report, wall, problem.units);

  input::read_section_tables(problem.reader, wall);
  wall::prepare_cross_sections(wall, problem.units);
  wall::echo_generated_ei(report, wall, problem.units);
}

}  // namespace lumbor::engine
