// What a run in memory costs with and without its texts: each bundled example
// and a long pile (400 increments, Matlock clay curves generated) run with the
// report, plot data and log kept, then with the results record alone. Each
// figure is the least time of many runs, so that a busy machine shows the
// run's own cost rather than the waits between its slices.
//
//     build/bench/bench_records_only [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/memory_run.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The least time of `runs` runs, in microseconds; negative when a run failed.
double least_time(const std::string& text, bool texts, int runs) {
  lumbor::engine::MemoryRunRequest request;
  request.input = text;
  request.keep_report = request.keep_plot = request.keep_log = texts;
  request.instant = lumbor::engine::AnalysisInstant::fixed(1709802330);
  double least = std::numeric_limits<double>::infinity();
  for (int k = 0; k < runs; ++k) {
    const auto start = Clock::now();
    const lumbor::engine::MemoryRunResult result = lumbor::engine::run_in_memory(request);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (result.outcome.end == lumbor::engine::RunEnd::Unexpected) return -1;
    least = std::min(least, us);
  }
  return least;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 200;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--runs N]\n", argv[0]);
      return 1;
    }
  }
  if (runs < 1) {
    std::fprintf(stderr, "--runs takes a whole number of at least 1\n");
    return 1;
  }
  lumbor::engine::keep_freed_memory_for_next_runs();
  const fs::path root(LUMBOR_SOURCE_DIR);
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(root / "examples")) {
    if (entry.path().extension() == ".dat") inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  inputs.push_back(root / "bench" / "inputs" / "pile-matlock-n400.dat");

  std::printf("least time of %d runs in memory, in microseconds\n", runs);
  std::printf("%-36s %12s %12s %8s\n", "input", "with texts", "record only", "saved");
  for (const fs::path& path : inputs) {
    const std::string text = read_text(path);
    least_time(text, true, 3);  // warm the caches and the allocator
    const double with_texts = least_time(text, true, runs);
    const double record_only = least_time(text, false, runs);
    if (with_texts < 0 || record_only < 0) {
      std::printf("%-36s failed\n", path.filename().string().c_str());
      return 2;
    }
    std::printf("%-36s %12.0f %12.0f %7.0f%%\n", path.filename().string().c_str(), with_texts,
                record_only, 100.0 * (1.0 - record_only / with_texts));
  }
  return 0;
}
