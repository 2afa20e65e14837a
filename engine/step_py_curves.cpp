#include <filesystem>
#include <string>
#include <utility>

#include "common/errors.h"
#include "common/limits.h"
#include "common/working_file.h"
#include "engine/geometry_checks.h"
#include "engine/steps.h"
#include "engine/working_files.h"
#include "input/py_curve_readback.h"
#include "input/py_curves.h"
#include "pressure/earth_pressure_option.h"
#include "pressure/pressure_springs.h"
#include "soil/py_curve_file.h"
#include "soil/py_generation.h"
#include "soil/py_report.h"

namespace lumbor::engine {
namespace {

// The warning that precedes a stop of the generation, as one message: the
// words of its lines, naming the depth beyond the profile.
void record_profile_warning(ProblemRecord& record, const soil::ProfileExceeded& exceeded) {
  std::string message;
  for (const std::string& line : soil::profile_warning_lines(exceeded)) {
    if (!message.empty()) message += ' ';
    message += line;
  }
  if (message.empty()) return;
  ResultMessage& m = record.messages.emplace_back();
  m.text = std::move(message);
  m.depth = exceeded.depth;
}

// The springs as curves of the table when no generation writes them to the
// curve file.
void add_springs(common::Curves& curves, double HINC) {
  std::vector<common::PyCurve> springs =
      pressure::springs_as_station_curves(curves.user_for_generation, HINC);
  const std::size_t total = curves.table.size() + springs.size();
  if (total > static_cast<std::size_t>(common::kMaxCurves)) {
    throw common::too_much_data("P-Y CURVES WITH THE EARTH-PRESSURE SPRINGS",
                                static_cast<long long>(total), common::kMaxCurves, "");
  }
  curves.table.insert(curves.table.begin(), springs.begin(), springs.end());
}

// The curves go to the solution through the p-y curve file: written, closed
// and read back, the rounding of its numbers kept.
void pass_through_curve_file(Problem& problem, const soil::Generation& g) {
  common::Curves& curves = problem.data.curves;
  const common::WorkingFilePlace place = working_file_place(
      problem.directory, problem.working_files, problem.names.py_curves(), common::kPyCurveFile);
  {
    common::WorkingFileWriter writer(place, common::kPyCurveFile);
    soil::write_curve_file(writer, curves.user_for_generation, g);
    writer.close();
  }
  common::WorkingFileReader reader(place, common::kPyCurveFile);
  input::read_back_py_curves(reader, problem.report, problem.plot, problem.console,
                             problem.data.control,
                             static_cast<int>(curves.user_for_generation.size()), curves);
  reader.close();
}

}  // namespace

void py_curves_step(Problem& problem) {
  common::Data& data = problem.data;
  common::Control& control = data.control;
  const input::CurveReading reading = input::read_py_curves(
      problem.reader, problem.report, problem.plot, control, problem.units, data.curves);
  // Every table of the problem is read; the excavation of control record 2 is
  // still the one it gave.
  problem.geometry_warnings = geometry_warnings(data, problem.units);
  // With earth-pressure springs (KEP = 4) the user curves of the problem are
  // not read: the springs of the retained soil take their place, at the head
  // of the curves, shallowest first.
  const bool springs =
      pressure::earth_pressure_option(control.KEP) == pressure::EarthPressureOption::Springs;
  if (!input::generates(reading)) {
    if (springs) add_springs(data.curves, control.HINC);
    return;
  }
  if (reading != input::CurveReading::UserBeforeGeneration && !springs) {
    data.curves.user_for_generation.clear();
  }

  const common::Soil& soil = data.soil;
  // The excavation of the soil data is the one the curves are made for.
  control.XEXC = soil.HFREE;
  problem.console << " READ SOIL DATA....\n";
  const soil::Generation g = soil::generate_curves(
      soil::generation_input(soil, data.stations, problem.units,
                             pressure::generated(pressure::earth_pressure_option(control.KEP))));
  if (g.input_error && g.soil.profiles.layers.empty()) throw common::InputError(*g.input_error);
  soil::write_generation_report(problem.report, problem.console, problem.units, soil, g);
  if (g.stop) {
    if (problem.record != nullptr) record_profile_warning(*problem.record, *g.stop);
    throw common::Stop{soil::stop_code(g.stop->limit)};
  }
  if (g.input_error) throw common::InputError(*g.input_error);
  pass_through_curve_file(problem, g);
}

}  // namespace lumbor::engine
