#pragma once
// The soil records of a problem: the p-y modification factors for closely
// spaced wall elements, and the soil data (wall and water record, surcharges
// and soil layers) from which earth pressure and p-y curves are made.
#include <vector>

#include "common/data.h"
#include "common/free_reader.h"
#include "common/units.h"

namespace lumbor::input {

// The flag KPYMOD and NPYMOD rows of depth, p-multiplier and y-multiplier. A
// count of 0 or less reads nothing; more rows than the table holds are refused
// before any is stored, naming `count_line`, the input line of NPYMOD, when known.
void read_modification_factors(common::FreeReader& reader, int NPYMOD, common::Soil& soil,
                               int count_line = 0);

// The wall and water record, the surcharge record, the surcharge table and the
// soil layers. The distances of a surcharge row are stored in internal length
// (given in millimetres in SI units). A negative surcharge or layer
// count reads no rows, as 0 does. Counts beyond the tables are refused before
// any row is stored; a surcharge row of unknown type is refused.
void read_soil_data(common::FreeReader& reader, const common::UnitSystem& units,
                    common::Soil& soil);

}  // namespace lumbor::input
