// The exported entry point. It is a firewall: no exception reaches a host.
#include <iostream>

#include "engine/guarded_run.h"
#include "lumbor/lumbor.h"

extern "C" LUMBOR_API int32_t LUMBOR_CALL ILUMBOR(int32_t a, int32_t b) {
  if (a != LUMBOR_INTERFACE_A || b != LUMBOR_INTERFACE_B) return LUMBOR_WRONG_CONSTANTS;
  // A host that sets SOURCE_DATE_EPOCH gets reports it can reproduce byte for byte.
  return lumbor::engine::run_guarded(".", std::cerr,
                                     lumbor::engine::AnalysisInstant::from_environment())
      .code;
}
