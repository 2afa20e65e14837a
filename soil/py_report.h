#pragma once
// The report of a p-y curve generation: the soil layers and their strength
// data, the reduction factors of closely spaced wall elements, and for every
// curve its two sides with the family's property line and the points; the
// warnings of the soil profiles.
#include <ostream>
#include <string>
#include <vector>

#include "common/data.h"
#include "common/report_writer.h"
#include "common/units.h"
#include "soil/py_generation.h"

namespace lumbor::soil {

// "SOIL LAYERS AND STRENGTH DATA": the excavation level, the layers below it
// and the distributions of unit weight and strength with depth.
void write_soil_report(common::ReportWriter& report, const common::UnitSystem& units,
                       const Generation& generation, double XEXC);

// "REDUCTION FACTORS FOR CLOSELY-SPACED WALL ELEMENTS", when the table has rows.
void write_reduction_factors(common::ReportWriter& report, const common::Soil& soil);

// "P-Y CURVES DATA" and the sides of every curve generated.
void write_curves(common::ReportWriter& report, const common::UnitSystem& units,
                  const Generation& generation);

// The whole report of a generation, in the order it runs: the soil report,
// the reduction factors, the curves and, when a profile stopped it, the
// warning (on the console or in the report, as the profile has it).
void write_generation_report(common::ReportWriter& report, std::ostream& console,
                             const common::UnitSystem& units, const common::Soil& soil,
                             const Generation& generation);

// The words of the warning of a depth beyond a soil profile, a line each
// without banner or indent; none for a profile that stops without a warning.
std::vector<std::string> profile_warning_lines(const ProfileExceeded& exceeded);

// That warning, to the console or the report as the profile has it.
void write_profile_warning(common::ReportWriter& report, std::ostream& console,
                           const ProfileExceeded& exceeded);

}  // namespace lumbor::soil
