#pragma once
// What the steps of one problem work with: the streams of the run, the data
// area, the solver and the deflections carried from the problem before.
#include <chrono>
#include <filesystem>
#include <ostream>
#include <vector>

#include "common/data.h"
#include "common/free_reader.h"
#include "common/report_writer.h"
#include "common/station_array.h"
#include "common/units.h"
#include "common/working_file.h"
#include "engine/geometry_checks.h"
#include "engine/problem_adjustment.h"
#include "engine/report_framing.h"
#include "engine/results_record.h"
#include "engine/run_control.h"
#include "solver/difference_solver.h"

namespace lumbor::engine {

struct Problem {
  common::FreeReader& reader;
  common::ReportWriter& report;
  common::ReportWriter& log;
  std::ostream& plot;
  std::ostream& console;
  common::Data& data;
  common::UnitSystem units;  // made once per problem from IUNIT
  solver::DifferenceSolver& solver;
  common::StationArray& w;  // deflections; on entry those the previous problem left
  const RunControl& names;
  std::filesystem::path directory;  // where relative names resolve
  HeadingInput heading;             // repeated before the iteration monitoring
  std::chrono::nanoseconds* solve_time;  // the run's account of time spent solving
  ProblemRecord* record = nullptr;  // the problem's results as data, filled as they are reported
  // The run's working files, when it keeps them in memory rather than on disk.
  common::WorkingFileStore* working_files = nullptr;
  // The warnings on the geometry, taken once the tables are read and printed
  // after their echo.
  std::vector<GeometryWarning> geometry_warnings{};
  // The change a design search makes to the problem's parsed records, if any.
  const ProblemAdjustment* adjustment = nullptr;
  bool strengths_reduced = false;  // set when the adjustment reduced soil layers
};

}  // namespace lumbor::engine
