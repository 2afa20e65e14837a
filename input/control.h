#pragma once
// The title, the two control records and the specified deflections and slopes
// that open every problem, with their echo.
#include <string>

#include "common/data.h"
#include "common/free_reader.h"
#include "common/report_writer.h"
#include "common/units.h"

namespace lumbor::input {

// Control record 1: twelve integers.
void read_control_record_1(common::FreeReader& reader, common::Control& control);

// Where a count of control record 1 was given, for the messages of the tables
// it sizes: " (NTIE OF CONTROL RECORD 1 AT LINE 2)".
std::string count_place(const char* name, const common::Control& control);

// "PROGRAM CONTROL PARAMETERS" and the eight counts and flags.
void echo_control_record_1(common::ReportWriter& report, const common::Control& control);

// Control record 2 with its echo (the wall height block and, when MAXIT is
// positive, the iteration block). Checks the grid; a negative MAXIT ends the run.
void read_control_record_2(common::FreeReader& reader, common::ReportWriter& report,
                           common::Control& control, const common::UnitSystem& units);

// The NSDS specified deflections and slopes, checked and echoed.
void read_specified_deflections(common::FreeReader& reader, common::ReportWriter& report,
                                common::Control& control, const common::UnitSystem& units);

}  // namespace lumbor::input
