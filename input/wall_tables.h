#pragma once
// The wall tables of a problem, read in the order the file holds them: the
// wall sections, the cross sections (elastic, or nonlinear with records N1 to
// N14), the user-defined bending-stiffness sets and one group of
// moment-curvature tables per cross section. Every count is checked against
// its capacity as soon as it is read, before anything it governs is stored;
// too much data throws common::too_much_data() naming the table.
#include "common/data.h"
#include "common/free_reader.h"

namespace lumbor::input {

// The NWSEC wall-section records (XTOP, XBOT, ISEC). Replaces wall.sections.
void read_wall_sections(common::FreeReader& reader, const common::Control& control,
                        common::Wall& wall);

// The NCSEC cross sections, each from its head record to its last record.
// Replaces wall.cross_sections; their tables are left empty.
void read_cross_sections(common::FreeReader& reader, const common::Control& control,
                         common::Wall& wall);

// The NNLEI user-defined sets (set header, then thrust, point count and points
// per set); nothing is read when NNLEI is 0 or negative. Replaces wall.user_sets.
void read_user_ei_sets(common::FreeReader& reader, const common::Control& control,
                       common::Wall& wall);

// One group of thrust levels per cross section read before, in cross-section
// order. Replaces the levels of every cross section.
void read_section_tables(common::FreeReader& reader, common::Wall& wall);

}  // namespace lumbor::input
