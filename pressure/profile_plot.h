#pragma once
// The earth-pressure piece of the plot-data file.
#include <cstddef>
#include <ostream>
#include <vector>

#include "common/data.h"
#include "common/units.h"
#include "pressure/earth_pressure_option.h"

namespace lumbor::pressure {

// Indices (from 0) of the profile records that the active earth pressure table
// prints: every s-th record from the first, s being 6 in English and 4 in SI
// units when there are more than 50 records and 1 otherwise, and the last
// record when the stride misses it.
std::vector<std::size_t> printed_records(std::size_t count, const common::UnitSystem& units);

// The count of printed records, then one line per printed record: depth, load
// per unit depth (column 2 / HINC), and columns 12, 7, 9, 11, 10 and 8, each as
// two blanks and 1PE12.5. In each record written, with a specified table
// column 12 is first set to column 2 / HINC, and a zero in column 3 is set to
// 1.0E-7.
void write_profile_plot(std::ostream& plot, common::PressureProfile& profile, double HINC,
                        EarthPressureOption option, const common::UnitSystem& units);

}  // namespace lumbor::pressure
