// libFuzzer entry: the free-format reader on arbitrary bytes (fuzz/harness.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string finding =
      lumbor::fuzz::free_reader_input({reinterpret_cast<const char*>(data), size});
  // An empty finding means the input passed. Any other finding is printed to stderr and aborts,
  // which libFuzzer reports as a crash.
  if (!finding.empty()) {
    std::fprintf(stderr, "finding: %s\n", finding.c_str());
    std::abort();
  }
  return 0;
}
