#include "engine/steps.h"

namespace lumbor::engine {

void py_curves_step(Problem&) {}

}  // namespace lumbor::engine
