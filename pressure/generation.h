#pragma once
// The earth-pressure generation of one problem: the working layer table with
// its report sections, the coefficients, the layer forces and the profile.
#include <ostream>
#include <string>
#include <vector>

#include "common/data.h"
#include "common/report_writer.h"
#include "common/units.h"
#include "pressure/apparent_envelope.h"
#include "pressure/profile.h"

namespace lumbor::pressure {

struct GenerationRequest {
  const common::Soil& soil;
  const common::UnitSystem& units;
  ProfileKind kind = ProfileKind::Generated;
  bool surcharge_in_net = true;
  double wall_length = 0.0;
  EnvelopeSupports supports;
};

struct GenerationStreams {
  common::ReportWriter& report;
  common::ReportWriter& log;
  std::ostream& console;
  // Receives the text of every warning printed, one entry per warning, for
  // callers that keep the run's messages as data.
  std::vector<std::string>* warnings = nullptr;
};

// Prints the wall, surcharge and soil information, stops the run (code "1")
// when no layer top lies at the excavation level and (code "2") when the
// layers need more rows than the table holds, then prints the overburden
// stress, the coefficients and the layer forces and returns the profile.
common::PressureProfile generate_earth_pressure(const GenerationRequest& request,
                                                const GenerationStreams& out);

}  // namespace lumbor::pressure
