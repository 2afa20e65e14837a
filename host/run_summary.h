#pragma once
// The short summary that `lumbor INPUT` prints after a run: per problem the
// outcome, the iterations, the largest deflection, moment and shear with their
// depths and the tie-back forces, in display units (moments and forces per
// foot or metre of wall, fixed-point); then the files written.
#include <ostream>
#include <string>

#include "engine/results_record.h"
#include "host/results_json.h"

namespace lumbor::host {

// The problems' part of the summary, without the files.
void write_problem_summary(std::ostream& out, const engine::RunRecord& record);

void write_summary(std::ostream& out, const engine::RunRecord& record, const RunFiles& files);

}  // namespace lumbor::host
