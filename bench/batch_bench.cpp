// Runs held in memory of one bundled example (the anchored sheet-pile wall in
// sand over soft clay: earth pressure and p-y curves generated, both through
// their working files) on 1, 2, 4 and 8 threads at once, the results record
// alone or with the report, plot-data and log texts; beside it the same run on
// files. `runs_per_thread` is the throughput of one thread: it stays level
// while the threads find a core each and nothing is shared between runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/memory_run.h"
#include "engine/run.h"
#include "engine/run_control.h"

namespace {
namespace fs = std::filesystem;

const std::string& example() {
  static const std::string text = [] {
    std::ifstream in(fs::path(LUMBOR_SOURCE_DIR) / "examples" / "anchored-sheet-pile-layered.dat",
                     std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

void BM_MemoryRun(benchmark::State& state) {
  lumbor::engine::MemoryRunRequest request;
  request.input = example();
  request.keep_report = request.keep_plot = request.keep_log = state.range(0) != 0;
  request.instant = lumbor::engine::AnalysisInstant::fixed(1709802330);
  for (auto _ : state) {
    lumbor::engine::MemoryRunResult result = lumbor::engine::run_in_memory(request);
    if (result.outcome.end != lumbor::engine::RunEnd::Finished) {
      state.SkipWithError("the example did not finish");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["runs_per_thread"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_MemoryRun)
    ->ArgName("texts")
    ->Arg(0)
    ->Arg(1)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_FileRun(benchmark::State& state) {
  const fs::path dir =
      fs::temp_directory_path() / ("lumbor-bench-batch-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "NAMES.dat") << lumbor::engine::own_version_label() << "\n"
                                   << "job.dat\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n";
  std::ofstream(dir / "job.dat", std::ios::binary) << example();
  std::ostringstream console;
  for (auto _ : state) {
    lumbor::engine::Run run(dir, console, lumbor::engine::AnalysisInstant::fixed(1709802330));
    benchmark::DoNotOptimize(run.execute());
    console.str("");
  }
  state.SetItemsProcessed(state.iterations());
  fs::remove_all(dir);
}
BENCHMARK(BM_FileRun)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
