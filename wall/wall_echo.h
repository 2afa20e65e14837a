#pragma once
// The echo of the wall tables in the report: wall sections, cross sections
// with their description, their properties, and the moment-curvature tables.
#include "common/data.h"
#include "common/report_writer.h"
#include "common/units.h"

namespace lumbor::wall {

// "* WALL SECTIONS *": one line per wall section with its number, TOP and
// BOTTOM depths (feet or metres) and cross-section number.
void echo_wall_sections(common::ReportWriter& report, const common::Wall& wall,
                        const common::UnitSystem& units);

// "* CROSS SECTIONS *": number, name, kind and type of every cross section and
// the fields that describe its type (top and bottom for a tapered section).
void echo_cross_sections(common::ReportWriter& report, const common::Wall& wall,
                         const common::UnitSystem& units);

// "* CROSS SECTIONS PROPERTIES *": equivalent diameter and moment of inertia as
// supplied, elastic sections first, then nonlinear ones.
void echo_cross_section_properties(common::ReportWriter& report, const common::Wall& wall,
                                   const common::UnitSystem& units);

// "* USER DEFINED NONLINEAR EI *": every user-defined set with its thrust and
// its points (curvature, moment and secant EI).
void echo_user_ei_sets(common::ReportWriter& report, const common::Wall& wall,
                       const common::UnitSystem& units);

// "* INTERNALLY GENERATED NONLINEAR EI *": the first table of every nonlinear
// cross section that does not take a user-defined set.
void echo_generated_ei(common::ReportWriter& report, const common::Wall& wall,
                       const common::UnitSystem& units);

}  // namespace lumbor::wall
