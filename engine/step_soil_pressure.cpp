/*
 * Reads the soil-and-pressure part of a problem, with the earth-pressure option taken from KEP
 * choosing the path. The p-y modification factors are always read first. A specified profile is
 * then read, and cut when a design search shortened the wall. Soil data are read when either the
 * earth pressure or the p-y curves are generated. A generated profile goes out to the
 * earth-pressure working file and back before it loads the stations. The soil data must be in
 * before generated_pressure runs, because the generation request is built from them.
 */
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/report_writer.h"
#include "common/working_file.h"
#include "engine/geometry_checks.h"
#include "engine/problem_adjustment.h"
#include "engine/steps.h"
#include "engine/working_files.h"
#include "input/py_curves.h"
#include "input/soil_data.h"
#include "input/specified_pressure.h"
#include "pressure/apparent_envelope.h"
#include "pressure/earth_pressure_file.h"
#include "pressure/earth_pressure_option.h"
#include "pressure/generation.h"
#include "pressure/pressure_report.h"
#include "pressure/pressure_springs.h"
#include "pressure/profile_plot.h"
#include "pressure/specified_pressure.h"
#include "pressure/station_loads.h"

namespace lumbor::engine {
namespace {

// Only the two envelope options get their own profile kind; every other option, Springs included,
// generates the profile from the soil layers.
pressure::ProfileKind profile_kind(pressure::EarthPressureOption option) {
  if (option == pressure::EarthPressureOption::ApparentEnvelope) {
    return pressure::ProfileKind::ApparentEnvelope;
  }
  if (option == pressure::EarthPressureOption::CoefficientAndEnvelope) {
    return pressure::ProfileKind::ApparentOptional;
  }
  return pressure::ProfileKind::Generated;
}

// The profile generated from the soil layers goes through the earth-pressure
// file, comes back with the widths of the wall and loads the stations (or,
// with retained-soil springs, the stations below the excavation).
void generated_pressure(Problem& problem, pressure::EarthPressureOption option) {
  const common::Control& control = problem.data.control;
  const common::Soil& soil = problem.data.soil;
  common::PressureProfile& profile = problem.data.pressure;
  const double h = control.HINC;

  // The boolean member is false only for the apparent envelope, and the supports passed in are
  // those the envelope needs at increment h below HFREE.
  const pressure::GenerationRequest request{
      soil,
      problem.units,
      profile_kind(option),
      option != pressure::EarthPressureOption::ApparentEnvelope,
      problem.data.stations.length,
      pressure::envelope_supports(problem.data.supports, h, soil.HFREE)};
  const common::WorkingFilePlace place =
      working_file_place(problem.directory, problem.working_files,
                         problem.names.earth_pressure(), common::kEarthPressureFile);
  // Generation warnings are gathered here so they can be copied into the problem record; a run
  // without a record drops them.
  std::vector<std::string> warnings;
  pressure::write_earth_pressure_file(
      place, pressure::generate_earth_pressure(
                request, {problem.report, problem.log, problem.console, &warnings}));
  if (problem.record != nullptr) {
    for (std::string& text : warnings) {
      problem.record->messages.push_back({ResultMessage::Kind::Warning, std::move(text)});
    }
  }
  // The profile is replaced by what the file holds, not by the values generated in memory.
  profile = pressure::read_earth_pressure_file(place);
  pressure::apply_widths(profile, soil.WA, soil.WP, control.XEXC);
  pressure::write_active_pressure_table(problem.report, profile, problem.units);
  // The active-pressure table is written before this conversion, so the report shows pressures
  // while the stations get loads per increment.
  pressure::to_load_per_increment(profile, h);

  common::StationArray& Q = problem.data.stations.Q;
  std::vector<double> loads = pressure::station_loads(profile, h, Q.last_station());
  if (option == pressure::EarthPressureOption::Springs) {
    // With springs the retained soil acts through the curves put into user_for_generation, which
    // py_curves_step places at the head of the curve table; k_e marks the last retained station
    // for drop_retained_loads.
    const int k_e = pressure::last_retained_station(control.XEXC, h, control.NINC);
    pressure::drop_retained_loads(loads, k_e);
    problem.data.curves.user_for_generation = pressure::pressure_springs(
        profile, {h, control.XEXC, soil.WA, soil.WP, control.WSTRIP, &soil.layers, control.NINC},
        problem.units);
  }
  // Element 0 of loads is skipped, and the loads are added to Q, so the loads of the load table
  // stay in place.
  for (std::size_t k = 1; k < loads.size(); ++k) Q[static_cast<int>(k)] += loads[k];
  pressure::write_profile_plot(problem.plot, profile, h, option, problem.units);
}

}  // namespace

void soil_and_pressure_step(Problem& problem) {
  const common::Control& control = problem.data.control;
  common::Soil& soil = problem.data.soil;
  common::PressureProfile& profile = problem.data.pressure;

  const pressure::EarthPressureOption option = pressure::earth_pressure_option(control.KEP);

  input::read_modification_factors(problem.reader, control.NPYMOD, soil, control.record_1_line);
  // The host's earth-pressure graph learns that there is none; a negative
  // option reads as 0 does but is not announced.
  if (option == pressure::EarthPressureOption::None) {
    // Only the None option writes this single line holding 0 to the plot file.
    common::FreeLine(problem.plot).integer(0).end();
  }
  if (option == pressure::EarthPressureOption::Specified) {
    input::read_specified_pressure(problem.reader, problem.report, problem.units, control.HINC,
                                   profile);
    // The specified profile is cut to the shortened wall length before anything is added to it.
    if (cuts_station_tables(problem.adjustment)) {
      cut_pressure_profile(profile, problem.data.stations.length);
    }
  }
  // The soil data serve the generated earth pressure and the generated p-y curves.
  if (pressure::generated(option) ||
      input::py_curve_option(control.KPYOP) == input::PyCurveOption::Generated) {
    // The soil data are read once and serve both generations; the wall is checked, and the soil
    // adjusted by a design search, before any pressure or curve is generated from them.
    input::read_soil_data(problem.reader, problem.units, soil);
    refuse_unheld_wall(problem.data, problem.units);
    if (problem.adjustment != nullptr) {
      problem.strengths_reduced = adjust_soil(soil, problem.data.stations, *problem.adjustment);
    }
  }
  if (pressure::generated(option)) generated_pressure(problem, option);
  if (option == pressure::EarthPressureOption::Specified) {
    // The surcharge is added to the specified profile before its station loads are taken, so those
    // loads include it.
    pressure::add_surcharge_pressure(profile, soil, control.HINC, problem.data.stations.length);
    pressure::add_station_loads(profile, control.HINC, problem.data.stations.Q);
    pressure::write_profile_plot(problem.plot, profile, control.HINC, option, problem.units);
  }
}

}  // namespace lumbor::engine
