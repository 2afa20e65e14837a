#pragma once
// The results block of a problem in the plot-data file.
#include <ostream>

#include "common/data.h"

namespace lumbor::engine {

// Writes the full block (count line, one line per station 0 .. N with the
// station fields the plot data carry, the tie-back lines) when data.solution is
// valid and sets `last_full_rows` to its row count; otherwise the short block
// "0, last_full_rows, IUNIT".
void write_results_block(std::ostream& plot, const common::Data& data, int block_count,
                         int& last_full_rows);

}  // namespace lumbor::engine
