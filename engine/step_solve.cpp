#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/plot_results.h"
#include "engine/report_framing.h"
#include "engine/steps.h"
#include "solver/iteration.h"
#include "solver/iteration_log.h"
#include "solver/results.h"
#include "wall/section_stiffness.h"

namespace lumbor::engine {
namespace {

// The results section as data, with the tables the solver worked from.
void record_results(ProblemRecord& record, common::Data& data,
                    const solver::IterationOutcome& outcome, const solver::ResultTables& tables) {
  const common::Solution& sol = data.solution;
  record.solved = true;
  record.outcome = sol.outcome;
  record.iterations = sol.iterations;
  record.beyond_limit = sol.beyond_limit;
  record.history = outcome.records;
  record.pressure = data.pressure;
  // Nothing reads the curve table after the solve: the record takes it over.
  record.curves = std::move(data.curves.table);
  record.tie_backs = sol.tie_backs;
  if (data.soil.read) {
    const double tip = data.stations.length;
    if (data.soil.DWTB < tip) record.DWTB = data.soil.DWTB;
    if (data.soil.DWTE < tip) record.DWTE = data.soil.DWTE;
    record.layers = data.soil.layers;
    record.QUNIF = data.soil.QUNIF;
    record.surcharges = data.soil.surcharges;
  }
  if (!sol.valid) {
    // The warning the report shows, one message a line.
    for (solver::OutcomeWarningLine& line :
         solver::outcome_warning(sol.outcome, sol.beyond_limit, sol.not_finite_station)) {
      record.messages.push_back(
          {ResultMessage::Kind::Warning, std::move(line.text), line.station, std::nullopt});
    }
    return;
  }
  record.stations = sol.stations;
  record.restraints = tables.restraints;
  record.reactions = tables.reactions;
}

}  // namespace

void solve_step(Problem& problem) {
  common::Data& data = problem.data;
  const common::Control& control = data.control;

  write_geometry_warnings(problem.report, problem.geometry_warnings);
  if (problem.record != nullptr) {
    for (const GeometryWarning& w : problem.geometry_warnings) {
      problem.record->messages.push_back(
          {ResultMessage::Kind::Warning, w.detail.empty() ? w.text : w.text + ": " + w.detail});
    }
  }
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
                                     stiffness,      !wall::ei_follows_curvature(data.wall)};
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
  if (problem.record != nullptr) record_results(*problem.record, data, outcome, tables);
}

void plot_results_block_step(Problem& problem, int block_count, int& last_full_rows) {
  write_results_block(problem.plot, problem.data, block_count, last_full_rows);
}

}  // namespace lumbor::engine
