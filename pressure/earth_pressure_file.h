#pragma once
// The earth-pressure working file: the profile written as text, closed, and
// read back, so that the rounding of its printed values is part of the
// results; then the widths of the wall applied to what was read.
#include "common/data.h"
#include "common/working_file.h"

namespace lumbor::pressure {

// The record count, then one line per record of twelve values in E12.5, each
// after a blank. A file that cannot be written is an input error naming it.
void write_earth_pressure_file(const common::WorkingFilePlace& place,
                               const common::PressureProfile& profile);

// The records of the file. A file that cannot be opened or read, a negative or
// oversized count, or a file ending before its count is an input error naming
// the file.
common::PressureProfile read_earth_pressure_file(const common::WorkingFilePlace& place);

// Width WA down to the excavation depth XEXC, WP from the first record below
// it: columns 3 to 12 are multiplied by the width and column 2 becomes column
// 12 times the width.
void apply_widths(common::PressureProfile& profile, double WA, double WP, double XEXC);

// Column 2 from a pressure to the load on one increment of length HINC.
void to_load_per_increment(common::PressureProfile& profile, double HINC);

// Largest profile the generation writes: a wall of about 8000 ft at one record per inch.
inline constexpr long long kMaxProfileRecords = 100000;

}  // namespace lumbor::pressure
