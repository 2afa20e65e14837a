#pragma once
// The property lines that every soil family prints above its points, and the
// number forms of the points in the report and in the p-y curve file.
#include <string>

#include "common/report_writer.h"
#include "common/units.h"
#include "soil/family.h"

namespace lumbor::soil {

// The column heading of the points that the soil families share: "Y," and "P,"
// with their units.
void write_points_heading(common::ReportWriter& report, const common::UnitSystem& units);

// Prints the property block of a side and the heading of its point columns.
void write_family_properties(common::ReportWriter& report, const common::UnitSystem& units,
                             const PropertyLine& properties);

// A deflection or a resistance of a point as its family prints it: a field of
// 20 columns.
std::string point_field(const PropertyLine& properties, double value);

// Silt and weak rock write their points to the p-y curve file in the exponent
// form 0.123E+02 after two blanks; the other families in the form 1.234E+01
// after one blank.
bool file_points_in_exponent_form(const PropertyLine& properties);

}  // namespace lumbor::soil
