#pragma once
// The earth-pressure option KEP of control record 1: where the pressure on the
// backfill side comes from and how the generated profile is shaped.

namespace lumbor::pressure {

enum class EarthPressureOption {
  // A negative KEP: no earth pressure, and the plot-data file is not told.
  NoneUnannounced,
  // KEP = 0: no earth pressure.
  None,
  // KEP = 1: the specified active earth pressure table.
  Specified,
  // KEP = 2 (and any value above 5): generated from the soil data.
  Generated,
  // KEP = 3: generated, with the apparent-pressure envelope above the
  // excavation and without the surcharge term in the net pressure.
  ApparentEnvelope,
  // KEP = 4: generated, with earth-pressure springs in place of loads above
  // the excavation.
  Springs,
  // KEP = 5: generated, with the optional coefficient always in place of the
  // active one and the apparent-pressure envelope.
  CoefficientAndEnvelope,
};

constexpr EarthPressureOption earth_pressure_option(int KEP) {
  switch (KEP) {
    case 0:
      return EarthPressureOption::None;
    case 1:
      return EarthPressureOption::Specified;
    case 3:
      return EarthPressureOption::ApparentEnvelope;
    case 4:
      return EarthPressureOption::Springs;
    case 5:
      return EarthPressureOption::CoefficientAndEnvelope;
    default:
      return KEP < 0 ? EarthPressureOption::NoneUnannounced : EarthPressureOption::Generated;
  }
}

// The profile is generated from the soil data (KEP 2 or more).
constexpr bool generated(EarthPressureOption option) {
  return option == EarthPressureOption::Generated ||
         option == EarthPressureOption::ApparentEnvelope ||
         option == EarthPressureOption::Springs ||
         option == EarthPressureOption::CoefficientAndEnvelope;
}

// The generated profile above the excavation is replaced by the apparent-
// pressure envelope (KEP 3 and 5).
constexpr bool apparent_envelope(EarthPressureOption option) {
  return option == EarthPressureOption::ApparentEnvelope ||
         option == EarthPressureOption::CoefficientAndEnvelope;
}

}  // namespace lumbor::pressure
