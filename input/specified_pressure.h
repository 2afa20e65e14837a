#pragma once
// The specified active earth pressure table: depths and pressures given by the
// user instead of a pressure generated from the soil layers.
#include "common/data.h"
#include "common/free_reader.h"
#include "common/report_writer.h"
#include "common/units.h"

namespace lumbor::input {

// Writes the "SPECIFIED ACTIVE EARTH PRESSURE" banner and table heading, reads
// the row count and the rows, echoing each row as read (depth as given, in the
// length unit). Each row becomes a profile record: column 1 the depth, column 3
// the pressure, column 2 the pressure times the increment length HINC (the load
// per increment). A negative count is an input error; more rows than the
// profile holds are refused before any is stored.
void read_specified_pressure(common::FreeReader& reader, common::ReportWriter& report,
                             const common::UnitSystem& units, double HINC,
                             common::PressureProfile& profile);

}  // namespace lumbor::input
