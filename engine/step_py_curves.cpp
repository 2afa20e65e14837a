#include "common/errors.h"
#include "engine/steps.h"
#include "input/py_curves.h"

namespace lumbor::engine {

void py_curves_step(Problem& problem) {
  const input::CurveReading reading =
      input::read_py_curves(problem.reader, problem.report, problem.plot, problem.data.control,
                            problem.units, problem.data.curves);
  if (input::generates(reading)) {
    throw common::InputError(
        "ERROR -- P-Y CURVES GENERATED FROM SOIL LAYERS ARE NOT AVAILABLE IN THIS VERSION");
  }
}

}  // namespace lumbor::engine
