// Coverage-guided fuzzing of a whole lumbor run: the fuzz data become the input
// data file of one engine::Run, which reads it, writes its report, plot data and
// iteration log, and returns. Crashes, sanitizer reports, leaks and hangs are
// what the fuzzer looks for; input errors in the report are ordinary outcomes.
//
// Build (clang++ with libFuzzer, ASan and UBSan; not part of the CMake build):
//   fuzz/build.sh                      -> fuzz/out/run_fuzzer
// Run (a copy of the seeds grows in fuzz/out/corpus):
//   mkdir -p fuzz/out/corpus && cp fuzz/seeds/* fuzz/out/corpus/
//   fuzz/out/run_fuzzer fuzz/out/corpus -dict=fuzz/lumbor.dict -max_len=4096 -timeout=5
//       -rss_limit_mb=4096 -artifact_prefix=fuzz/out/ -max_total_time=900
//       -fork=2 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1
// (one command line, written here over three).
// (-fork=2 keeps two workers going past a finding; the artifacts collect in fuzz/out/.)
// Reproduce or minimise a finding:
//   fuzz/out/run_fuzzer fuzz/crashes/NAME.dat
//   fuzz/out/run_fuzzer -minimize_crash=1 -runs=20000 -timeout=5 fuzz/out/crash-...
//
// Each process makes its own working directory (under /dev/shm when there is
// one) with a fixed NAMES.dat naming job.dat, job.out, job.plt, job.log, py.tmp
// and ep.tmp; the directory is removed when the process exits normally (a
// process ended by a crash or a timeout leaves its lumbor-fuzz-PID-* behind).
//
// fuzz/crashes/ keeps the reproducers of findings; slow-max-grid-max-iterations.dat
// is a valid input at the grid and iteration limits that runs for minutes.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "engine/run.h"

namespace {

namespace fs = std::filesystem;

// A console that swallows everything.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

fs::path& work_directory() {
  static fs::path directory;
  return directory;
}

void remove_work_directory() {
  std::error_code ignored;
  if (!work_directory().empty()) fs::remove_all(work_directory(), ignored);
}

bool make_work_directory() {
  std::error_code ec;
  const fs::path base =
      fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / ("lumbor-fuzz-" + std::to_string(getpid()) + "-XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return false;
  work_directory() = buffer.data();
  atexit(remove_work_directory);
  std::ofstream names(work_directory() / "NAMES.dat", std::ios::binary);
  names << "FUZZ 1.0    \njob.dat\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n";
  return static_cast<bool>(names.flush());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!make_work_directory()) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream input(work_directory() / "job.dat", std::ios::binary | std::ios::trunc);
    input.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!input.flush()) abort();
  }
  NullBuffer null_buffer;
  std::ostream console(&null_buffer);
  // A fixed analysis time keeps the report header out of the clock.
  lumbor::engine::Run run(work_directory(), console, lumbor::engine::AnalysisInstant::fixed(0));
  run.execute();
  return 0;
}
