#include "common/errors.h"
#include "common/report_writer.h"
#include "engine/steps.h"
#include "input/soil_data.h"
#include "input/specified_pressure.h"
#include "pressure/earth_pressure_option.h"
#include "pressure/profile_plot.h"
#include "pressure/specified_pressure.h"
#include "pressure/station_loads.h"

namespace lumbor::engine {

void soil_and_pressure_step(Problem& problem) {
  const common::Control& control = problem.data.control;
  common::Soil& soil = problem.data.soil;
  common::PressureProfile& profile = problem.data.pressure;

  const pressure::EarthPressureOption option = pressure::earth_pressure_option(control.KEP);

  input::read_modification_factors(problem.reader, control.NPYMOD, soil);
  // The host's earth-pressure graph learns that there is none; a negative
  // option reads as 0 does but is not announced.
  if (option == pressure::EarthPressureOption::None) {
    common::FreeLine(problem.plot).integer(0).end();
  }
  if (option == pressure::EarthPressureOption::Specified) {
    input::read_specified_pressure(problem.reader, problem.report, problem.units, control.HINC,
                                   profile);
  }
  // The soil data serve the generated earth pressure and the generated p-y curves.
  if (pressure::generated(option) || control.KPYOP == 2) {
    input::read_soil_data(problem.reader, problem.units, soil);
  }
  if (pressure::generated(option)) {
    throw common::InputError(
        "ERROR -- EARTH PRESSURE GENERATED FROM SOIL LAYERS IS NOT AVAILABLE IN THIS VERSION");
  }
  if (option == pressure::EarthPressureOption::Specified) {
    pressure::add_surcharge_pressure(profile, soil, control.HINC, problem.data.stations.length);
    pressure::add_station_loads(profile, control.HINC, problem.data.stations.Q);
    pressure::write_profile_plot(problem.plot, profile, control.HINC, option, problem.units);
  }
}

}  // namespace lumbor::engine
