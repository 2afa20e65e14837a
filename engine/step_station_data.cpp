#include "engine/steps.h"

namespace lumbor::engine {

void station_data_step(Problem&) {}
void check_below_wall_step(Problem&) {}

}  // namespace lumbor::engine
