#include "common/errors.h"
#include "common/report_writer.h"
#include "engine/steps.h"
#include "input/soil_data.h"
#include "input/specified_pressure.h"
#include "pressure/profile_plot.h"
#include "pressure/specified_pressure.h"
#include "pressure/station_loads.h"

namespace lumbor::engine {

void soil_and_pressure_step(Problem& problem) {
  const common::Control& control = problem.data.control;
  common::Soil& soil = problem.data.soil;
  common::PressureProfile& profile = problem.data.pressure;

  input::read_modification_factors(problem.reader, control.NPYMOD, soil);
  // The host's earth-pressure graph learns that there is none; a negative
  // option reads as 0 does but is not announced.
  if (control.KEP == 0) common::FreeLine(problem.plot).integer(0).end();
  if (control.KEP == 1) {
    input::read_specified_pressure(problem.reader, problem.report, problem.units, control.HINC,
                                   profile);
  }
  // The soil data serve the generated earth pressure and the generated p-y curves.
  if (control.KEP >= 2 || control.KPYOP == 2) {
    input::read_soil_data(problem.reader, problem.units, soil);
  }
  if (control.KEP >= 2) {
    throw common::InputError(
        "ERROR -- EARTH PRESSURE GENERATED FROM SOIL LAYERS IS NOT AVAILABLE IN THIS VERSION");
  }
  if (control.KEP == 1) {
    pressure::add_surcharge_pressure(profile, soil, control.HINC, problem.data.stations.length);
    pressure::add_station_loads(profile, control.HINC, problem.data.stations.Q);
    pressure::write_profile_plot(problem.plot, profile, control.HINC, control.KEP, problem.units);
  }
}

}  // namespace lumbor::engine
