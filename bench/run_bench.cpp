// A whole run: a 407-increment cantilever sheet-pile wall whose soil is given as
// 200 user p-y curves below the excavation, read, solved to closure and reported.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/run.h"

namespace {
namespace fs = std::filesystem;

std::string wall_input(int n, int curves) {
  std::ostringstream in;
  const double h = 1.0;  // inches
  const int excavation = n - curves;
  in << "BENCHMARK WALL\n";
  in << "1 0 1 1 0 0 0 " << curves << " 0 0 0 0\n";
  in << n << " " << h << " 50.0 0.0001 " << excavation * h << " 12.0 " << n * h << " 200 0 0\n";
  in << "0.0 " << n * h / 12.0 << " 1\n";
  in << "1 1 6 0\n'PZ 27'\n0 0 18 12 0 0 0.375 0.375\n0 0 0 184.2 0 0 0 0 29.0E6 0 0 0\n";
  in << "0 0 0 0 0\n'PZ27'\n0 0\n";
  in << "3\n2 0 0 0 0 0\n2 0 " << excavation << " " << 0.05 * excavation << " 0 0\n1 0 " << n
     << " " << 0.05 * excavation << " 0 0\n0\n";
  for (int s = excavation + 1; s <= n; ++s) {
    const double depth = (s - excavation) * h;
    const double pu = 30.0 * depth / 12.0;
    const double yy = pu / (20.0 * depth);
    in << s << " 5 1.0 1.0\n"
       << "-10 " << pu << "\n" << -yy << " " << pu << "\n0 0\n" << yy << " " << -pu << "\n10 " << -pu
       << "\n";
  }
  in << "0\n";
  return in.str();
}

void BM_WholeRun(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "lumbor-bench-run";
  fs::create_directories(dir);
  std::ofstream(dir / "NAMES.dat") << "BENCH\njob.dat\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n";
  std::ofstream(dir / "job.dat") << wall_input(static_cast<int>(state.range(0)), 200);
  std::ostringstream console;
  for (auto _ : state) {
    lumbor::engine::Run run(dir, console, lumbor::engine::AnalysisInstant::fixed(0));
    benchmark::DoNotOptimize(run.execute());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_WholeRun)->Arg(407)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
