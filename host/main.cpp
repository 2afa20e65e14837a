#include <cstdlib>
#include <iostream>

#include "host/host.h"

int main(int argc, char** argv) {
  const int code = lumbor::host::run_host(argc, argv, std::cout, std::cerr);
#ifdef LUMBOR_LEAK_CHECK_AT_EXIT
  return code;  // the sanitizers' leak check runs as the process ends normally
#else
  // Every file of the run is closed by now and only the console is left to
  // flush; ending here skips tearing down the runtime's objects one by one,
  // which the system frees with the process anyway (a twentieth of a
  // millisecond of every run of a parametric study).
  std::cout.flush();
  std::cerr.flush();
  std::_Exit(code);
#endif
}
