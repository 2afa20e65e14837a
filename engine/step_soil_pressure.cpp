#include "engine/steps.h"

namespace lumbor::engine {

void soil_and_pressure_step(Problem&) {}

}  // namespace lumbor::engine
