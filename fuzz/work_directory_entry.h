#pragma once
// The libFuzzer entry of a target whose handling of one input works in a
// private working directory (fuzz/harness.h): the directory is made once per
// process and removed when the process exits normally; an input the handler
// finds fault with is said on stderr and aborts, so that libFuzzer keeps it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/harness.h"

#define LUMBOR_FUZZ_WORK_DIRECTORY_ENTRY(handle)                                        \
  namespace {                                                                           \
  std::unique_ptr<lumbor::fuzz::WorkDirectory>& work_directory() {                      \
    static std::unique_ptr<lumbor::fuzz::WorkDirectory> directory;                      \
    return directory;                                                                   \
  }                                                                                     \
  }                                                                                     \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {                                  \
    work_directory() = std::make_unique<lumbor::fuzz::WorkDirectory>();                 \
    return 0;                                                                           \
  }                                                                                     \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {   \
    const std::string finding =                                                         \
        handle(*work_directory(), {reinterpret_cast<const char*>(data), size});         \
    if (!finding.empty()) {                                                             \
      std::fprintf(stderr, "finding: %s\n", finding.c_str());                           \
      std::abort();                                                                     \
    }                                                                                   \
    return 0;                                                                           \
  }
