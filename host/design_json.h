#pragma once
// The design answers as the "design" section of the results document
// (host/results.schema.json, $defs/design).
#include <nlohmann/json.hpp>

#include "design/design.h"

namespace lumbor::host {

nlohmann::ordered_json design_section(const design::DesignAnswers& answers);

// The stress unit of a unit system: the moment over the section modulus.
const char* stress_unit(int IUNIT);
// The unit of a section modulus: the moment's length cubed.
const char* section_modulus_unit(int IUNIT);

}  // namespace lumbor::host
