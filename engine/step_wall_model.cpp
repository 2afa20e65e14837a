#include "common/errors.h"
#include "engine/steps.h"

namespace lumbor::engine {

void wall_model_step(Problem&) {
  throw common::InputError("ERROR -- WALL SECTIONS CANNOT YET BE ANALYSED BY THIS VERSION");
}

}  // namespace lumbor::engine
