#pragma once
// The report sections of the earth-pressure generation.
#include <ostream>

#include "common/data.h"
#include "common/report_writer.h"
#include "common/units.h"
#include "pressure/working_layers.h"

namespace lumbor::pressure {

// "WALL INFORMATION": free height, widths, water tables, water unit weight,
// slopes and the modification factor.
void write_wall_information(common::ReportWriter& report, const common::Soil& soil,
                            const common::UnitSystem& units);

// "SURCHARGE INFORMATION": the uniform pressure, then a block per surcharge row.
void write_surcharge_information(common::ReportWriter& report, const common::Soil& soil,
                                 const common::UnitSystem& units);

// "SOIL INFORMATION": one row per working layer.
void write_soil_information(common::ReportWriter& report, const WorkingLayerTable& table,
                            const common::UnitSystem& units);

// "EFFECTIVE OVERBURDEN STRESS" at each layer top.
void write_overburden_stress(common::ReportWriter& report, const WorkingLayerTable& table,
                             const common::UnitSystem& units);

// The texts of the warnings of the earth-pressure generation.
inline constexpr const char* kBackfillSlopeWarning =
    "THE BACKFILL SLOPE ANGLE SHOULD BE LESS THAN THE 'INTERNAL FRICTION ANGLE OF SAND.";
inline constexpr const char* kNetForceNegative = "Net active pressure is negative.";
inline constexpr const char* kEnvelopeWithoutSupport =
    "WARNING -- THE APPARENT PRESSURE ENVELOPE CARRIES NO PRESSURE: THE WALL HAS NO SUPPORT "
    "ABOVE THE EXCAVATION";

// The coefficient table with its notes. A layer flagged for too steep a
// backfill gets the slope warning in the log and then in the report, before
// its row.
void write_coefficients(common::ReportWriter& report, common::ReportWriter& log,
                        const WorkingLayerTable& table);

// "ACTIVE EARTH PRESSURE OF EACH LAYER": the layers above the excavation level.
void write_layer_forces(common::ReportWriter& report, const WorkingLayerTable& table,
                        const common::UnitSystem& units);

// "ACTIVE WATER PRESSURE OF EACH LAYER": the layers that have water forces.
void write_water_forces(common::ReportWriter& report, const WorkingLayerTable& table,
                        const common::UnitSystem& units);

// The net active force above the excavation is not positive: to the console,
// then the report.
void write_net_force_negative(common::ReportWriter& report, std::ostream& console);

// Option 3 or 5 on a wall without a support above the excavation.
void write_envelope_without_support(common::ReportWriter& report, std::ostream& console);

// The active earth pressure table: depth and pressure (column 2) of the
// printed records.
void write_active_pressure_table(common::ReportWriter& report,
                                 const common::PressureProfile& profile,
                                 const common::UnitSystem& units);

}  // namespace lumbor::pressure
