// libFuzzer entry: a whole lumbor run whose input data file is the fuzz data
// (fuzz/harness.h). Input errors in the report are ordinary outcomes; a crash,
// a sanitizer report, a leak, a hang, an exception the run did not expect, or
// a NaN or infinity in the files of a run that ended normally is a finding.
//
// Each process makes its own working directory (under /dev/shm when there is
// one), removed when the process exits normally; a process ended by a crash or
// a timeout leaves its lumbor-fuzz-PID-* behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "fuzz/harness.h"

namespace {

std::unique_ptr<lumbor::fuzz::WorkDirectory>& work_directory() {
  static std::unique_ptr<lumbor::fuzz::WorkDirectory> directory;
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  work_directory() = std::make_unique<lumbor::fuzz::WorkDirectory>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string finding = lumbor::fuzz::whole_run_input(
      *work_directory(), {reinterpret_cast<const char*>(data), size});
  if (!finding.empty()) {
    std::fprintf(stderr, "finding: %s\n", finding.c_str());
    std::abort();
  }
  return 0;
}
