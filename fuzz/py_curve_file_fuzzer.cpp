// libFuzzer entry: the read-back of a p-y curve file with arbitrary contents
// (fuzz/harness.h). The file is written into a private working directory,
// removed when the process exits normally.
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
  const std::string finding = lumbor::fuzz::py_curve_file_input(
      *work_directory(), {reinterpret_cast<const char*>(data), size});
  if (!finding.empty()) {
    std::fprintf(stderr, "finding: %s\n", finding.c_str());
    std::abort();
  }
  return 0;
}
