// Runs per second of one bundled example held in memory, its results record
// alone, on 1, 2, 4 and 8 threads of one process: each thread takes the next
// run as it becomes free. "per thread" is the rate over the threads' count
// times the rate of one thread: 1.00 while each thread has a core of its own
// and the runs share nothing. "cpu us/run" is the processor time of the
// process per run: on a busy machine, where the rates tell little, it still
// rises when the threads hinder one another (a lock, the allocator handing
// memory back to the system, a shared cache line).
//
//     build/bench/bench_thread_scaling [--runs N] [--threads 1,2,4,8] [--example NAME]
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/memory_run.h"

namespace {
namespace fs = std::filesystem;

lumbor::engine::MemoryRunRequest records_only(const std::string& text) {
  lumbor::engine::MemoryRunRequest request;
  request.input = text;
  request.instant = lumbor::engine::AnalysisInstant::fixed(1709802330);
  return request;
}

// Processor seconds of this process so far, its threads together.
double processor_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing {
  double seconds = 0, processor = 0;
};

// The time taken by `runs` runs over `threads` threads; false in `same` when a
// run's record differs from `expected`.
Timing timed(const std::string& text, int runs, int threads,
             const lumbor::engine::RunRecord& expected, bool& same) {
  std::atomic<int> next{0};
  std::atomic<bool> differs{false};
  const auto work = [&] {
    const lumbor::engine::MemoryRunRequest request = records_only(text);
    while (next.fetch_add(1, std::memory_order_relaxed) < runs) {
      const lumbor::engine::MemoryRunResult result = lumbor::engine::run_in_memory(request);
      if (!(result.outcome.record == expected)) differs = true;
    }
  };
  const auto start = std::chrono::steady_clock::now();
  const double start_processor = processor_seconds();
  std::vector<std::thread> pool;
  for (int k = 0; k < threads; ++k) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  same = !differs;
  return {seconds, processor_seconds() - start_processor};
}

bool counts(const char* text, std::vector<int>& out) {
  out.clear();
  std::stringstream s(text);
  std::string item;
  while (std::getline(s, item, ',')) {
    char* end = nullptr;
    const long n = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || n < 1 || n > 256) return false;
    out.push_back(static_cast<int>(n));
  }
  return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 4000;
  std::vector<int> threads = {1, 2, 4, 8};
  std::string example = "cantilever-sheet-pile.dat";
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--runs") == 0 && has_value) {
      runs = std::atoi(argv[++i]);
      if (runs < 1) {
        std::fprintf(stderr, "--runs takes a whole number of at least 1\n");
        return 1;
      }
    } else if (std::strcmp(argv[i], "--threads") == 0 && has_value) {
      if (!counts(argv[++i], threads)) {
        std::fprintf(stderr, "--threads takes whole numbers from 1 to 256 separated by commas\n");
        return 1;
      }
    } else if (std::strcmp(argv[i], "--example") == 0 && has_value) {
      example = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--threads 1,2,4,8] [--example NAME]\n",
                   argv[0]);
      return 1;
    }
  }
  // As the batch and the Python package do.
  lumbor::engine::keep_freed_memory_for_next_runs();
  const fs::path path = fs::path(LUMBOR_SOURCE_DIR) / "examples" / example;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot open the example %s\n", path.string().c_str());
    return 1;
  }
  std::ostringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  const lumbor::engine::MemoryRunResult single = lumbor::engine::run_in_memory(records_only(text));
  if (single.outcome.end != lumbor::engine::RunEnd::Finished) {
    std::fprintf(stderr, "the example %s does not run to its end\n", example.c_str());
    return 2;
  }

  std::printf("%-8s %7s %8s %8s %10s %11s\n", "mode", "threads", "seconds", "runs/s",
              "per thread", "cpu us/run");
  double base = 0;
  for (const int n : threads) {
    bool same = true;
    timed(text, 4 * n, n, single.outcome.record, same);  // every thread started once
    const Timing t = timed(text, runs, n, single.outcome.record, same);
    if (!same) {
      std::fprintf(stderr, "a run on %d threads gave other results than the single run\n", n);
      return 2;
    }
    const double rate = runs / t.seconds;
    if (base == 0) base = rate / n;
    std::printf("%-8s %7d %8.2f %8.0f %10.2f %11.0f\n", "c++", n, t.seconds, rate,
                rate / (n * base), 1e6 * t.processor / runs);
    std::fflush(stdout);
  }
  return 0;
}
