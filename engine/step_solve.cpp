#include <chrono>
#include <vector>

#include "engine/report_framing.h"
#include "engine/steps.h"
#include "solver/iteration.h"
#include "solver/iteration_log.h"
#include "solver/plot_data.h"
#include "solver/results.h"
#include "wall/section_stiffness.h"

namespace lumbor::engine {

void solve_step(Problem& problem) {
  common::Data& data = problem.data;
  const common::Control& control = data.control;

  write_heading_form(problem.report, problem.heading);
  // The monitoring heading, with the empty line that stands for the monitoring
  // when MAXIT = 0, goes out before the loop: curves out of order end the run
  // in the first iteration with the heading already in the log.
  solver::write_monitoring_heading(problem.log, control.MAXIT);

  const double h = data.stations.h;
  const common::UnitSystem& units = problem.units;
  const solver::StationStiffness stiffness = [&data, h, &units](int s, double phi) {
    return wall::station_ei(data.wall, solver::station_depth(s, h, units), phi);
  };
  const std::vector<int> hinges = solver::hinge_stations(control, data.supports);
  const solver::IterationInput input{data.stations,  control.MAXIT,     control.DEFTOL,
                                     control.DEFMAX, data.curves.table, hinges,
                                     stiffness};
  const auto started = std::chrono::steady_clock::now();
  const solver::IterationOutcome outcome = solver::iterate(input, problem.solver, problem.w);
  *problem.solve_time += std::chrono::steady_clock::now() - started;

  // The results decide the outcome the log shows: moments and shears that are
  // no finite number make the problem not closed.
  const solver::ResultTables tables = solver::compute_results(data, outcome, problem.w);
  solver::write_monitoring_lines(problem.log, outcome.records);
  solver::write_outcome_warning(problem.log, data.solution.outcome, data.solution.beyond_limit,
                                data.solution.not_finite_station);
  solver::write_results(problem.report, data, problem.units, tables);
}

void plot_results_block_step(Problem& problem, int block_count, int& last_full_rows) {
  solver::write_results_block(problem.plot, problem.data, block_count, last_full_rows);
}

}  // namespace lumbor::engine
