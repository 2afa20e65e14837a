// The exported entry point. It is a firewall: no exception reaches a host.
#include <exception>
#include <iostream>

#include "engine/run.h"
#include "lumbor/lumbor.h"

extern "C" LUMBOR_API int32_t LUMBOR_CALL ILUMBOR(int32_t a, int32_t b) {
  if (a != LUMBOR_INTERFACE_A || b != LUMBOR_INTERFACE_B) return LUMBOR_WRONG_CONSTANTS;
  try {
    lumbor::engine::Run run(".", std::cerr);
    return run.execute();
  } catch (const std::exception& e) {
    std::cerr << " lumbor: the run ended unexpectedly: " << e.what() << "\n";
  } catch (...) {
    std::cerr << " lumbor: the run ended unexpectedly\n";
  }
  return LUMBOR_NOT_RUN;
}
